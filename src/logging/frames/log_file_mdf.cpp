/*
 * Converts frames to and from the fixed-size records of an MDF log, while the `mdf_file` functions
 * handle the structure around them. Writing runs from `create` through one record per frame to
 * `complete`; reading starts with `open`, then takes records until one holds a frame or their run
 * ends. Both directions share the byte offsets below, so they have to change together.
 */
#include "logging/frames/log_file_mdf.h"

#include "base/byte_order.h"
#include "logging/frames/mdf_file.h"

#include <QFileInfo>

namespace {

enum RecordOffset {
    at_type = 1,
    at_channel = 2, ///< 16 bits, from 1
    at_id = 4,      ///< bit 31 marks an extended one
    at_direction = 8,
    at_remote = 9,
    at_dlc = 10,
    at_data = 11,
    at_time = 19,
};
enum RecordType : uint8_t { can_frame = 0, error_frame = 9 };
enum Direction : uint8_t { received = 0, sent = 1, requested = 2 };
constexpr uint32_t error_frame_id = 0xffff;
constexpr int64_t microseconds_per_tick = 10;

// An acknowledged transmission counts as sent even if the request flag is set too, since a record
// holds just one direction.
Direction direction_of(const CanFrame& frame)
{
    if (frame.has_flag(CANMSG_FLAG_TXACK))
        return sent;
    return frame.has_flag(CANMSG_FLAG_TXRQ) ? requested : received;
}

CanFrame decode(std::string_view record)
{
    CanFrame frame;
    if (record[at_type] == error_frame) {
        frame.flags = CANMSG_FLAG_ERROR;
        frame.dlc = CAN_MAX_CLASSIC_LENGTH;
    } else {
        frame.set_key(load_le<uint32_t>(&record[at_id]));
        frame.flags |= record[at_remote] ? CANMSG_FLAG_REMOTE : 0;
        frame.dlc = std::min<uint8_t>(uint8_t(record[at_dlc]), CAN_MAX_CLASSIC_LENGTH);
        std::copy_n(&record[at_data], frame.dlc, frame.data.begin());
    }
    frame.flags |= record[at_direction] == sent ? CANMSG_FLAG_TXACK : 0;
    frame.flags |= record[at_direction] == requested ? CANMSG_FLAG_TXRQ : 0;
    // Only the low byte is read, which is enough: channel 255 is stored as 256, whose low byte 0
    // becomes 255 again.
    frame.channel = uint8_t(record[at_channel] - 1);
    frame.set_time_us(load_le<uint32_t>(&record[at_time]) * microseconds_per_tick);
    return frame;
}

} // namespace

bool LogFileMdf::can_append_to(const QString& path) const
{
    // Only a new or empty file will do, because reading stops at the block behind the last record
    // and would not reach records added after it.
    return QFileInfo(path).size() == 0;
}

void LogFileMdf::write_header()
{
    mdf_file::create(output());
}

bool LogFileMdf::write_frame(const CanFrame& frame)
{
    // The bytes not named here start as zero, so an error frame needs no remote mark or data, and
    // data beyond the length stays zero.
    std::array<uint8_t, mdf_file::record_size> record{mdf_file::record_id};
    if (frame.has_flag(CANMSG_FLAG_ERROR)) {
        record[at_type] = error_frame;
        store_le<uint32_t>(&record[at_id], error_frame_id);
        record[at_dlc] = CAN_MAX_CLASSIC_LENGTH;
    } else {
        record[at_type] = can_frame;
        store_le<uint32_t>(&record[at_id], frame.key());
        record[at_remote] = frame.has_flag(CANMSG_FLAG_REMOTE);
        record[at_dlc] = std::min<uint8_t>(frame.dlc, CAN_MAX_CLASSIC_LENGTH);
        std::copy_n(frame.data.begin(), record[at_dlc], &record[at_data]);
    }
    store_le<uint16_t>(&record[at_channel], frame.channel + 1);
    record[at_direction] = direction_of(frame);
    // Division drops the last digit: 12345 µs is stored as 1234 ticks and read back as 12340 µs.
    store_le<uint32_t>(&record[at_time], uint32_t(frame.time_us() / microseconds_per_tick));
    return mdf_file::has_room_for_record(output()) && output().write(record);
}

void LogFileMdf::write_trailer()
{
    mdf_file::complete(output());
}

LogFileError LogFileMdf::begin_reading()
{
    return mdf_file::open(input()) ? LogFileError::Success : LogFileError::InvalidContents;
}

LogFileError LogFileMdf::read_frame(CanFrame& frame)
{
    if (!input().is_open())
        return LogFileError::ReadError;

    for (;;) {
        // The block behind the last record begins with a letter.
        if (!input().peek(1).starts_with(char(mdf_file::record_id)))
            return input().end_reason();
        const std::string_view record = input().read(mdf_file::record_size);
        if (record.size() < mdf_file::record_size)
            return input().end_reason();
        // A record of another type has already been consumed, so the loop simply goes on with the
        // next one.
        if (record[at_type] == can_frame || record[at_type] == error_frame) {
            frame = decode(record);
            return LogFileError::Success;
        }
    }
}
