#pragma once

/// The whole run of the program, with its main window or as a service. Answers the exit code.
int run_analyser(int argc, char** argv);
