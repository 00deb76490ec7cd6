/*
 * Writes the header and the rows of a CSV file through one reused CsvLine. open() resets the
 * counters and takes the line style from the options, then writeHeader() and writeRow() fill the
 * file. After a row that passes a limit, writeRow() closes the file and opens the next of the
 * series, which gets its own header.
 */
#include "logging/signals/csv_writer.h"

#include "logging/signals/output_encoding.h"

namespace {

constexpr int64_t bytes_per_kbyte = 1024;
constexpr int file_number_digits = 4;

} // namespace

OutputResult CsvWriter::open()
{
    file_number_ = 0;
    rows_in_series_ = 0;
    // The style is a copy, so a changed separator or number format takes effect at the next
    // open(), while the limits and the repeat option are read for each row.
    line_ = CsvLine(line_style());
    return open_current_file();
}

bool CsvWriter::writeHeader()
{
    if (add_comment_.to_bool()) {
        QString comment = comment_.to_string() + '\n';
        // Reducing to "\n" first keeps an existing "\r\n" from growing into "\r\r\n".
        file().write(to_8bit(comment.replace("\r\n", "\n").replace("\n", "\r\n")));
    }
    line_.begin_with_text("Time [s]");
    for (const OutputChannel& channel : channels())
        line_.add_text(to_8bit(column_label(channel)));
    return file().write(line_.finish()) && file().flush();
}

bool CsvWriter::writeRow()
{
    if (!file().is_open())
        return false;
    // A row before the first value of any channel is skipped without counting, and still reports
    // success.
    if (std::ranges::any_of(channels(), &OutputChannel::is_set) && !write_values())
        return false;
    return !is_file_full() || start_next_file();
}

bool CsvWriter::writeTrailer()
{
    return file().flush();
}

CsvLine::Style CsvWriter::line_style() const
{
    return {
        .separator = to_8bit(separator_.to_string()),
        .closing_separator = closing_separator_.to_bool(),
        .decimal_point = comma_.to_bool() ? ',' : '.',
        .precision = decimal_places_.to_int(),
        .time_format = CsvTimeFormat(time_format_.to_int()),
        .signal_format = CsvSignalFormat(signal_format_.to_int()),
    };
}

QString CsvWriter::column_label(const OutputChannel& channel) const
{
    const QString name = full_signal_names_.to_bool() ? channel.name : channel.short_name();
    return channel.unit.isEmpty() ? name : name + " [" + channel.unit + ']';
}

OutputResult CsvWriter::open_current_file()
{
    // The series counter is left alone here, so the row numbers run on from file to file.
    rows_in_file_ = 0;
    if (!limit_rows_.to_bool() && !limit_size_.to_bool())
        return OutputWriter::open();
    const auto [base, extension] = file_name_parts();
    // File number 3 with base "log" and extension "csv" gives "log0003.csv". The padding does not
    // cut, so number 10000 takes five digits.
    return open_as(base + QString::number(file_number_).rightJustified(file_number_digits, '0') + '.' + extension);
}

bool CsvWriter::write_values()
{
    const bool repeat = repeat_value_.to_bool();
    line_.begin_with_time(time_ms(), rows_in_series_);
    for (const OutputChannel& channel : channels()) {
        // Without the repeat option a column is filled just in rows where its channel changed. The
        // empty text in the other case keeps the columns aligned.
        if (channel.is_changed() || (repeat && channel.is_set()))
            line_.add_value(channel);
        else
            line_.add_text({});
    }
    ++rows_in_file_;
    ++rows_in_series_;
    return file().write(line_.finish());
}

bool CsvWriter::is_file_full()
{
    // The size is compared after the row is written, so a file can pass its limit by part of a
    // row. A limit of 1000 means 1024000 bytes.
    return (limit_rows_.to_bool() && rows_in_file_ > maximum_rows_.to_int()) ||
           (limit_size_.to_bool() && file().size() > maximum_kbytes_.to_int() * bytes_per_kbyte);
}

bool CsvWriter::start_next_file()
{
    if (close() != OutputResult::ok)
        return false;
    ++file_number_;
    return open_current_file() == OutputResult::ok && writeHeader();
}
