#pragma once

class OutputWriter;
class PnxConfigGroup;

/// Writes one key for each option, typed by the option's kind.
void write_output_options(const OutputWriter& writer, PnxConfigGroup& group);

/// An option whose key is missing keeps its value.
void read_output_options(OutputWriter& writer, const PnxConfigGroup& group);
