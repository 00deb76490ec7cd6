// The header file is a global block, written at the start, and a block for each column, written at the end when the
// number of rows is known. A line of a block is a numeric key, a comma and a value.

#include "logging/signals/dat_writer.h"

#include "base/byte_order.h"
#include "base/number_text.h"
#include "logging/signals/output_encoding.h"

#include <QDateTime>
#include <QLocale>

namespace {

constexpr double standard_novalue = 9.9e34;

// The numbers are what entry() prints as keys, so they are part of the file format and must not be
// renumbered.
enum class Key {
    system = 1,
    revision = 2,
    data_set_name = 101,
    data_set_comment = 102,
    author = 103,
    date = 104,
    time = 105,
    comment_titles = 106,
    time_format = 110,
    novalue = 111,
    byte_order = 112,
    channel_name = 200,
    channel_comment = 201,
    unit = 202,
    channel_kind = 210,
    data_file = 211,
    storage = 213,
    data_type = 214,
    value_count = 220,
    first_value = 221,
    offset = 240,
    factor = 241,
    monotony = 253,
    channel_novalue = 255,
    display_type = 260,
    display_factor = 261,
    display_offset = 262,
};

// Pads the key to three places: key 1 with the value "WINDOWS" gives "  1,WINDOWS" and a line end.
std::string entry(Key key, const std::string& value)
{
    return QByteArray::number(int(key)).rightJustified(3).toStdString() + ',' + value + "\r\n";
}

// The kind becomes part of both marker lines, so "GLOBAL" gives "#BEGINGLOBALHEADER" and
// "#ENDGLOBALHEADER". The entries must bring their own line ends, as those of entry() do. An empty
// line closes the block.
std::string block(const std::string& kind, const std::string& entries)
{
    return "#BEGIN" + kind + "HEADER\r\n" + entries + "#END" + kind + "HEADER\r\n\r\n";
}

std::string naming_entries(const QString& name, const QString& comment, const QString& unit)
{
    return entry(Key::channel_name, to_8bit(name)) + entry(Key::channel_comment, to_8bit(comment)) +
           entry(Key::unit, to_8bit(unit));
}

std::string explicit_display_entries()
{
    return entry(Key::display_type, "Numeric") + entry(Key::display_factor, "1") + entry(Key::display_offset, "0");
}

} // namespace

DatWriter::DatWriter() : FilePairWriter("d01") {}

// Used both for the global header and for missing samples in the rows. The options behind it must
// therefore stay unchanged while a file is written, or the header would announce another value
// than the rows contain.
double DatWriter::novalue_value() const
{
    return use_standard_novalue_.to_bool() ? standard_novalue : novalue_value_.to_double();
}

bool DatWriter::writeHeader()
{
    // Prepares the rule for as many columns as writeRow() will ask about, so it has to come before
    // the first row.
    rule_.start(channels().size());

    const QDateTime now = QDateTime::currentDateTime();
    std::string entries = entry(Key::system, "WINDOWS");
    entries += entry(Key::revision, "{@R:800 {@V:8.00.981 {@F:4.00");
    entries += entry(Key::data_set_name, "---");
    entries += entry(Key::comment_titles, "");
    entries += entry(Key::data_set_comment, "");
    entries += entry(Key::author, "---");
    // The C locale keeps digits and separators independent of the user's settings.
    entries += entry(Key::date, to_8bit(QLocale::c().toString(now, "dd.MM.yyyy")));
    entries += entry(Key::time, to_8bit(QLocale::c().toString(now, "HH:mm:ss")));
    entries += entry(Key::time_format, "#dd.mm.yyyy hh:nn:ss");
    entries += entry(Key::novalue, ' ' + fixed_text(novalue_value()));
    entries += entry(Key::byte_order, "High -> Low");
    return write_description("DIAEXTENDED  {@:ENGLISH\r\n\r\n" + block("GLOBAL", entries));
}

// Appends one record of doubles in the order that writeTrailer() describes: the time, unless it is
// implicit, then the channels. Two channels with an explicit time make three doubles, or 24 bytes.
bool DatWriter::writeRow()
{
    if (!file().is_open())
        return false;

    record_.clear();
    if (!time_implicit())
        append_le<double>(record_, to_seconds(time_ms()));
    const double novalue = novalue_value();
    // The rule is asked for each channel in each row, and the index moves on even when the sample
    // is missing. The raw value is stored, since channel_block() writes the scaling into the
    // header.
    for (size_t index = 0; const OutputChannel& channel : channels())
        append_le<double>(record_, rule_.has_value(index++, channel, time_ms()) ? channel.to_double() : novalue);
    return write_record(record_);
}

// Runs after the last row because the blocks contain row_count(). The time block comes first, and
// the channels must be the same and in the same order as in writeRow(), since the position is all
// that ties a block to its column.
bool DatWriter::writeTrailer()
{
    std::string blocks = time_block();
    // An explicit time takes position 1 of the record, so the channels start at 2. An implicit
    // time is not in the record, and they start at 1.
    int position = time_implicit() ? 1 : 2;
    for (const OutputChannel& channel : channels())
        blocks += channel_block(channel, position++);
    return write_description(blocks);
}

// An implicit time has no column in the data file and is described by a count, a start and a step.
// A start of 0 and an interval of 10 ms stand for 0, 0.01, 0.02 s and so on.
std::string DatWriter::time_block() const
{
    const QString comment = time_implicit() ? "Fixed timing interval" : "Timestamps generated from CAN Messages";
    std::string entries = naming_entries("Zeit(Def_Takt)", comment, "s");
    if (time_implicit()) {
        entries += entry(Key::channel_kind, "IMPLICIT");
        entries += entry(Key::value_count, std::to_string(row_count()));
        entries += entry(Key::offset, fixed_text(to_seconds(time_start_.to_int())));
        entries += entry(Key::factor, fixed_text(to_seconds(time_interval())));
        entries += entry(Key::monotony, "increasing");
        entries += entry(Key::display_type, "Numeric");
    } else {
        entries += storage_entries(1);
        // No scaling is needed, as writeRow() already stores the time in seconds.
        entries += entry(Key::offset, "0");
        entries += entry(Key::factor, "1");
        entries += entry(Key::monotony, "increasing");
        entries += explicit_display_entries();
    }
    return block("CHANNEL", entries);
}

std::string DatWriter::channel_block(const OutputChannel& channel, int position) const
{
    std::string entries = naming_entries(channel.short_name(), channel.name, channel.unit);
    entries += storage_entries(position);
    // Lets a reader turn the stored raw values into physical ones.
    entries += entry(Key::offset, fixed_text(channel.offset));
    entries += entry(Key::factor, fixed_text(channel.factor));
    entries += entry(Key::channel_novalue, "1");
    entries += explicit_display_entries();
    return block("CHANNEL", entries);
}

// Describes a column that is really in the data file, so the implicit time does not use it. The
// data type has to match the doubles that writeRow() appends.
std::string DatWriter::storage_entries(int position) const
{
    std::string entries = entry(Key::channel_kind, "EXPLICIT");
    entries += entry(Key::data_file, data_file_name());
    entries += entry(Key::storage, "BLOCK");
    entries += entry(Key::data_type, "REAL64");
    entries += entry(Key::value_count, std::to_string(row_count()));
    entries += entry(Key::first_value, std::to_string(position));
    return entries;
}
