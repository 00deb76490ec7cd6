// A file is a run of 16-byte records. Numbers are little-endian.
//
//   frame       0 type  1 data length, bit 7 remote  2 identifier, bit 31 extended  6 data  14 time (16 bits)
//   time base   0 type  1 time (32 bits)

#include "logging/frames/log_file_memorator.h"

#include "base/byte_order.h"

namespace {

constexpr std::size_t record_size = 16;
enum RecordType { first_channel = 1, timer_overflow = 2, second_channel = 5, time_base = 6, end_of_log = 255 };
enum RecordOffset { at_type = 0, at_length = 1, at_time_base = 1, at_id = 2, at_data = 6, at_time = 14 };
constexpr uint8_t remote_bit = 0x80;
constexpr uint64_t timer_period = 0x10000;
constexpr uint64_t microseconds_per_tick = 10;

} // namespace

LogFileError LogFileMemorator::begin_reading()
{
    set_time_base(0);
    return LogFileError::Success;
}

LogFileError LogFileMemorator::read_frame(CanFrame& frame)
{
    if (!input().is_open())
        return LogFileError::ReadError;

    for (std::string_view record; (record = input().peek(record_size)).size() == record_size;) {
        const auto type = uint8_t(record[at_type]);
        // This record was only peeked at and stays in the input, so a further call ends here
        // again.
        if (type == end_of_log)
            return LogFileError::EndOfFile;

        record = input().read(record_size);
        if (type == first_channel || type == second_channel) {
            frame = decode_frame(record);
            return LogFileError::Success;
        }
        // Setting the base also clears `last_time_`, so the smaller time of the next frame is not
        // taken for a second overflow in `decode_frame`.
        if (type == timer_overflow && counts_overflow_records_)
            set_time_base(time_base_ + timer_period);
        else if (type == time_base)
            set_time_base(load_le<uint32_t>(&record[at_time_base]) / timer_period * timer_period);
    }
    return input().end_reason() == LogFileError::EndOfFile ? LogFileError::EndOfFile : LogFileError::InvalidContents;
}

// Expects a full record of one of the two channel types, and must see the records in file order
// because it updates the time state.
CanFrame LogFileMemorator::decode_frame(std::string_view record)
{
    const auto length = uint8_t(record[at_length]);
    CanFrame frame;
    frame.channel = record[at_type] == first_channel ? 0 : 1;
    frame.set_key(load_le<uint32_t>(&record[at_id]));
    frame.flags |= (length & remote_bit) ? CANMSG_FLAG_REMOTE : 0;
    frame.dlc = std::min<uint8_t>(length & ~remote_bit, CAN_MAX_CLASSIC_LENGTH);
    std::copy_n(&record[at_data], std::min<std::size_t>(length, CAN_MAX_CLASSIC_LENGTH), frame.data.begin());

    const auto time = load_le<uint16_t>(&record[at_time]);
    // A time below the previous one means that the 16-bit timer wrapped. With base 0, 65000
    // followed by 200 gives 65736 ticks, or 657360 µs. Equal times do not count as a wrap.
    if (time < last_time_)
        time_base_ += timer_period;
    last_time_ = time;
    frame.set_time_us(int64_t((time_base_ + time) * microseconds_per_tick));
    return frame;
}

void LogFileMemorator::set_time_base(uint64_t ticks)
{
    time_base_ = ticks;
    last_time_ = 0;
}
