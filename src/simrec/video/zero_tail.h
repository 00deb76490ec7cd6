#pragma once

#include <cstdint>

class QIODevice;

/// Where the bytes of `fill` that run on to the end of the file begin, as in a recording whose writer had taken its
/// space beforehand and was stopped before it filled it (zeros), or that lies on erased flash memory (0xFF); the size
/// of the file where its last byte is another, or where it cannot be read. A few small reads find it: a block of the
/// fill is taken to lie in the tail, so that a long run of it within the data may be taken for its start.
int64_t fill_tail_start(QIODevice& file, char fill);

/// Where the zero bytes that run on to the end of the file begin.
inline int64_t zero_tail_start(QIODevice& file)
{
    return fill_tail_start(file, '\0');
}

/// Where the tail of zeros or of 0xFF bytes that the file ends with begins, whichever its last byte is; the size of the
/// file where it ends with neither.
int64_t unwritten_tail_start(QIODevice& file);
