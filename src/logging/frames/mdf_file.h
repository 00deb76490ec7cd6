#pragma once

// The blocks around the frame records of an MDF 2.00 log:
//
//   identification, header, records, conversion, channels (the last first), channel group, data group, text
//
// All behind the records is written at the end. A file that lacks it still holds its frames.

#include <cstddef>
#include <cstdint>

class LogInput;

namespace platform {
class OutputFile;
}

namespace mdf_file {

/// With the record identifier that begins it.
constexpr std::size_t record_size = 23;
constexpr uint8_t record_id = 1;

/// Writes the blocks before the records.
void create(platform::OutputFile& file);
/// False when one more record would put the last block out of reach of a 32-bit link.
bool has_room_for_record(const platform::OutputFile& file);
/// Writes the blocks behind the records, and links the header to them.
void complete(platform::OutputFile& file);

/// Checks the blocks and goes to the first record. False for a file of another layout.
bool open(LogInput& file);

} // namespace mdf_file
