#pragma once

#include <cstdint>

class QIODevice;

/// Where the zero bytes that run on to the end of the file begin, as in a recording whose writer had taken its space
/// beforehand and was stopped before it filled it; the size of the file where its last byte is not zero, or where it
/// cannot be read. A few small reads find it: a block of zeros is taken to lie in the tail, so that a long run of
/// zeros within the data may be taken for its start.
int64_t zero_tail_start(QIODevice& file);
