// Header file, little-endian:
//
//   file header      72 bytes
//   channel block    208 bytes, one a channel, the time channel first
//   data file block  152 bytes  \ written at the end
//   sampling block   56 bytes   /
//
// A block starts with its type, its size and its version. A record of the data file holds 4 bytes for the time and
// for each integer channel and 8 for each floating-point channel; byte blocks have no place in the format.

#include "logging/signals/stiegele_mdf_writer.h"

#include "base/byte_order.h"
#include "logging/signals/output_encoding.h"

#include <QDateTime>

namespace {

namespace chrono = std::chrono;

constexpr std::string_view signature = "MDF_BINARY\r\n";
// The signature field and 14 words after it: 16 + 14 * 4 = 72. The channel blocks follow directly.
constexpr uint32_t file_header_size = 72;
constexpr uint32_t block_header_size = 12;
constexpr uint32_t version_1_1 = 0x00010001;
constexpr uint32_t version_2_1 = 0x00020001;
constexpr size_t signature_field_size = 16;
constexpr size_t name_field_size = 64;
constexpr size_t unit_field_size = 32;
constexpr size_t file_name_field_size = 128;
constexpr int first_packed_year = 1980;

enum class BlockType : uint32_t { data_file = 1, sampling = 2, channel = 100 };
enum class DataType : uint32_t { int32 = 5, uint32 = 6, real = 10, date_time = 15 };

/// A channel as the file describes it.
struct Column {
    std::string name;
    std::string description = {};
    std::string unit = {};
    DataType type;
    double factor = 1.0;
    double offset = 0.0;

    // Has to agree with the widths that writeRow() appends, because writeHeader() adds these sizes
    // up to place the columns in a record. The packed time takes 4 bytes, like an integer.
    uint32_t size() const { return type == DataType::real ? sizeof(double) : sizeof(uint32_t); }
};

struct CalendarTime {
    uint32_t year, month, day, hour, minute, second;
};

// Splits the instant at midnight: the whole days give the date, the remainder the time of day. No
// time zone is applied here, so the instant must already be local.
CalendarTime calendar_time(chrono::local_seconds instant)
{
    const auto midnight = chrono::floor<chrono::days>(instant);
    const chrono::year_month_day date(midnight);
    const chrono::hh_mm_ss time(instant - midnight);
    return {uint32_t(int(date.year())),     unsigned(date.month()),           unsigned(date.day()),
            uint32_t(time.hours().count()), uint32_t(time.minutes().count()), uint32_t(time.seconds().count())};
}

// From the top bit down: 6 bits of years since 1980, 4 of month, 5 of day, 5 of hour, 6 of minute
// and 6 of second. The year field thus covers 1980 to 2043. For 2024-03-05 14:07:09 the fields are
// 44, 3, 5, 14, 7 and 9, which gives 2966086089.
uint32_t packed(const CalendarTime& time)
{
    return (time.year - first_packed_year) << 26 | time.month << 22 | time.day << 17 | time.hour << 12 |
           time.minute << 6 | time.second;
}

// Adds the offset from UTC to the epoch seconds, so that calendar_time() reads local wall-clock
// time straight from the count.
chrono::local_seconds local_now()
{
    const QDateTime now = QDateTime::currentDateTime();
    return chrono::local_seconds(chrono::seconds(now.toSecsSinceEpoch() + now.offsetFromUtc()));
}

// Whatever is neither real nor unsigned is described as int32. That would include byte blocks,
// which writeHeader() therefore leaves out beforehand.
DataType data_type(const OutputChannel& channel)
{
    if (channel.type() == OutputValueType::real)
        return DataType::real;
    return channel.type() == OutputValueType::unsigned_integer ? DataType::uint32 : DataType::int32;
}

Column column_of(const OutputChannel& channel)
{
    const std::string short_name = to_8bit(channel.short_name());
    const std::string full_name = to_8bit(channel.name);
    // The description has to be shorter than its 64-byte field: a full name of 63 bytes is kept,
    // one of 64 gives way to the short name.
    return {.name = short_name,
            .description = full_name.size() < name_field_size ? full_name : short_name,
            .unit = to_8bit(channel.unit),
            .type = data_type(channel),
            .factor = channel.factor,
            .offset = channel.offset};
}

void append_words(std::string& out, std::initializer_list<uint32_t> words)
{
    for (const uint32_t word : words)
        append_le<uint32_t>(out, word);
}

// The size word counts the three header words too: a channel body of 196 bytes gives a block of
// 208.
std::string block(BlockType type, uint32_t version, const std::string& body)
{
    std::string header;
    append_words(header, {uint32_t(type), block_header_size + uint32_t(body.size()), version});
    return header + body;
}

// Needs the final record size and column count, so it is built after the channel blocks although
// it precedes them in the file.
std::string file_header(uint32_t record_size, uint32_t column_count, const CalendarTime& time)
{
    std::string header;
    append_text_field(header, signature, signature_field_size);
    append_words(header, {version_2_1, 0, 1, file_header_size, 0, 1, record_size, column_count});
    append_words(header, {time.day, time.month, time.year, time.hour, time.minute, time.second});
    return header;
}

// `record_offset` is the byte position of the column within a record, counted from 0.
std::string channel_block(const Column& column, uint32_t number, uint32_t record_offset)
{
    std::string body;
    append_le<uint32_t>(body, number);
    append_text_field(body, column.name, name_field_size);
    append_text_field(body, column.description, name_field_size);
    append_text_field(body, column.unit, unit_field_size);
    append_words(body, {uint32_t(column.type), uint32_t(-1)});
    append_le<double>(body, column.factor);
    append_le<double>(body, column.offset);
    append_words(body, {record_offset, 1});
    return block(BlockType::channel, version_2_1, body);
}

std::string data_file_block(const std::string& file_name)
{
    std::string body;
    append_words(body, {1, 0});
    append_text_field(body, file_name, file_name_field_size);
    append_words(body, {0});
    return block(BlockType::data_file, version_1_1, body);
}

std::string sampling_block(uint32_t row_count, double rate_hz)
{
    std::string body;
    append_words(body, {1, 1, row_count, 0, 0, 0});
    append_le<double>(body, rate_hz);
    append_words(body, {0, 0, 0});
    return block(BlockType::sampling, version_1_1, body);
}

} // namespace

StiegeleMdfWriter::StiegeleMdfWriter() : FilePairWriter("dta") {}

bool StiegeleMdfWriter::writeHeader()
{
    // Taken once, as the base for the time stamps of the rows as well as for the date in the file
    // header.
    started_at_ = local_now();

    std::string blocks;
    uint32_t column_count = 0;
    uint32_t record_size = 0;
    // The offset of a column is the record size before it is added. With the time channel, a real
    // and an integer channel the offsets are 0, 4 and 12, and the record has 16 bytes. Columns
    // must be described in the order in which writeRow() appends their values.
    const auto describe = [&](const Column& column) {
        blocks += channel_block(column, column_count++, record_size);
        record_size += column.size();
    };
    if (time_channel_.to_bool())
        describe({.name = "_DateTime32", .type = DataType::date_time});
    for (const OutputChannel& channel : channels()) {
        if (channel.type() != OutputValueType::byte_block)
            describe(column_of(channel));
    }
    return write_description(file_header(record_size, column_count, calendar_time(started_at_)) + blocks);
}

bool StiegeleMdfWriter::writeRow()
{
    // Rows are counted in 32 bits: after one more row the cast in writeTrailer() would turn
    // 4294967296 into 0.
    if (row_count() == std::numeric_limits<uint32_t>::max())
        return false; // the sampling block cannot count further

    record_.clear();
    // The stamp has whole seconds only, so rows less than a second apart can carry the same one.
    if (time_channel_.to_bool())
        append_le<uint32_t>(record_, packed(calendar_time(started_at_ + chrono::seconds(time_seconds()))));
    for (const OutputChannel& channel : channels()) {
        // A channel without a value still fills its place with the default; a gap would shift the
        // columns after it.
        const double value = channel.value_or(default_value_.to_double());
        if (channel.type() == OutputValueType::real)
            append_le<double>(record_, value);
        else if (channel.type() != OutputValueType::byte_block)
            append_le<uint32_t>(record_, integer_bits(value));
    }
    return write_record(record_);
}

bool StiegeleMdfWriter::writeTrailer()
{
    // The row count is final only now, which is why these blocks come last. An interval of 0.01
    // seconds gives a rate of 100 Hz.
    const double rate_hz = 1.0 / to_seconds(time_interval());
    return write_description(data_file_block(data_file_name()) + sampling_block(uint32_t(row_count()), rate_hz));
}
