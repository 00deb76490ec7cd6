// A file is a run of records without a header. Numbers are little-endian.
//
//   all     0 length   1 type
//   start   2 version  6 year (16 bits)  8 month, day, hour, minute, second
//   frame   2 data length  3 channel  4 flags  6 milliseconds since the frame before  10 identifier  14 data
//   end     nothing more

#include "logging/frames/log_file_binary.h"

#include "base/byte_order.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

constexpr uint8_t record_size = 22;
constexpr uint8_t shortest_record = 3;
constexpr uint8_t format_version = 1;

enum RecordType : uint8_t { start_record = 1, frame_record = 2, end_record = 255 };
enum CommonOffset { at_length = 0, at_type = 1 };
enum StartOffset { at_version = 2, at_year = 6, at_month = 8, at_day, at_hour, at_minute, at_second };
enum FrameOffset { at_dlc = 2, at_channel = 3, at_flags = 4, at_time = 6, at_id = 10, at_data = 14 };

/// The flags that bit 0, bit 1 and so on stand for.
constexpr std::array stored_flags{
    CANMSG_FLAG_EXT_ID, CANMSG_FLAG_ERROR, CANMSG_FLAG_REMOTE, CANMSG_FLAG_WAKEUP, CANMSG_FLAG_TXACK, CANMSG_FLAG_TXRQ,
};

using Record = std::array<uint8_t, record_size>;

// Bit n of the result stands for entry n of `stored_flags`, so an extended remote frame packs to
// 5, bits 0 and 2. Flags missing from that table are not stored, and reordering it would change
// the meaning of existing logs.
uint8_t pack_flags(const CanFrame& frame)
{
    uint8_t bits = 0;
    for (std::size_t bit = 0; bit < stored_flags.size(); ++bit)
        bits |= uint8_t(frame.has_flag(stored_flags[bit]) << bit);
    return bits;
}

uint32_t unpack_flags(uint8_t bits)
{
    uint32_t flags = 0;
    for (std::size_t bit = 0; bit < stored_flags.size(); ++bit)
        flags |= (bits >> bit & 1) ? stored_flags[bit] : 0;
    return flags;
}

} // namespace

bool LogFileBinary::can_append_to(const QString& path) const
{
    // Behind a record that was cut short, no later one could be found.
    return QFileInfo(path).size() % record_size == 0;
}

void LogFileBinary::write_header()
{
    // Makes the first frame behind this record store a time difference of 0.
    previous_time_ms_.reset();

    const QDateTime now = QDateTime::currentDateTime();
    Record record{record_size, start_record};
    record[at_version] = format_version;
    store_le<uint16_t>(&record[at_year], uint16_t(now.date().year()));
    record[at_month] = uint8_t(now.date().month());
    record[at_day] = uint8_t(now.date().day());
    record[at_hour] = uint8_t(now.time().hour());
    record[at_minute] = uint8_t(now.time().minute());
    record[at_second] = uint8_t(now.time().second());
    output().write(record);
}

bool LogFileBinary::write_frame(const CanFrame& frame)
{
    Record record{record_size, frame_record};
    record[at_dlc] = frame.dlc;
    record[at_channel] = frame.channel;
    record[at_flags] = pack_flags(frame);
    // Frames at 1000 and 1250 ms store 0 and 250; `read_frame` adds these up, so the times it
    // returns are relative to the first frame.
    store_le<uint32_t>(&record[at_time], frame.timestamp - previous_time_ms_.value_or(frame.timestamp));
    store_le<uint32_t>(&record[at_id], frame.id);
    std::copy_n(frame.data.begin(), CAN_MAX_CLASSIC_LENGTH, &record[at_data]);
    previous_time_ms_ = frame.timestamp;
    return output().write(record);
}

void LogFileBinary::write_trailer()
{
    // Padded to the full 22 bytes, because `can_append_to` accepts only a size that is a multiple
    // of that.
    output().write(Record{record_size, end_record});
}

LogFileError LogFileBinary::begin_reading()
{
    time_sum_ms_ = 0;
    return LogFileError::Success;
}

LogFileError LogFileBinary::read_frame(CanFrame& frame)
{
    frame = {};
    if (!input().is_open())
        return LogFileError::NoFilename;

    std::string_view record;
    // Start and end records also lie in the middle of a file that was appended to, so they are
    // stepped over. The time sum is not reset there: the frames of a later run carry on from the
    // last time before it.
    for (;;) {
        const std::string_view start = input().peek(1);
        const std::size_t length = start.empty() ? 0 : uint8_t(start[at_length]);
        record = input().peek(length);
        // An empty input gives length 0 and leaves here too. The lower bound also ensures that the
        // type byte exists and that each skip moves forward.
        if (length < shortest_record || record.size() < length)
            return input().end_reason();

        const auto type = uint8_t(record[at_type]);
        // A frame record longer than 22 bytes is accepted and its extra bytes are ignored; a
        // shorter one fails the next test and ends the reading.
        if (type == frame_record && length >= record_size)
            break;
        if (type != start_record && type != end_record)
            return LogFileError::EndOfFile;
        input().skip(length);
    }

    time_sum_ms_ += load_le<uint32_t>(&record[at_time]);
    frame.timestamp = time_sum_ms_;
    frame.dlc = std::min<uint8_t>(uint8_t(record[at_dlc]), CAN_MAX_CLASSIC_LENGTH);
    frame.channel = uint8_t(record[at_channel]);
    frame.flags = unpack_flags(uint8_t(record[at_flags]));
    frame.id = load_le<uint32_t>(&record[at_id]);
    std::copy_n(&record[at_data], CAN_MAX_CLASSIC_LENGTH, frame.data.begin());
    // Comes after the last use of `record`, which is only a view, and steps over the full stated
    // length.
    input().skip(record.size());
    return LogFileError::Success;
}
