#pragma once

#include <QFile>

/// Whether the file is an AVI one whose movie list, as its header states its size, runs on past the end of the file:
/// the file was cut inside its movie, or its writer has not stated the size yet. Each RIFF list of a large file holds
/// a movie of its own; false where the file is no AVI one or every movie ends within the file. Reads a header of 12
/// bytes for each list and chunk up to each movie, at most 1024 of them.
bool avi_movie_cut(QFile& file);
