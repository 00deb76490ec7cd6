/*
 * Collects rows in memory and writes them as MATLAB structures at the end. writeHeader() prepares
 * the row store and the NoValue rule and writes the file's preamble; writeRow() then adds the
 * channels' physical values, followed by the time. writeTrailer() picks the first row to keep and
 * writes the metadata and one structure per channel, each with its own copy of the time column.
 * The nan_mode option acts twice, when rows are stored and when columns are written. close()
 * discards the rows, so the trailer has to be written before it.
 */
#include "logging/signals/mat_writer.h"

#include "logging/signals/mat_encoder.h"
#include "logging/signals/output_encoding.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSet>

#include <bit>
#include <cmath>

namespace {

Q_LOGGING_CATEGORY(mat_log, "zel.logging.mat", QtWarningMsg)

constexpr double nan_cell = std::bit_cast<double>(uint64_t{0x7fff'ffff'ffff'ffff});
// Two less than the encoder's limit, so suffixes from _2 to _9 fit without shortening the name.
constexpr int variable_name_length = 30;
/// A channel's times and values must fit the 32-bit size of its structure.
constexpr size_t maximum_rows = 268'000'000;

constexpr const char* metadata_variable = "header";
constexpr const char* not_available = "Not available";
constexpr const char* no_comments = "No comments";
constexpr const char* device_name = "CAN Converter WMZ";

void write_texts(MatEncoder& encoder, const QStringList& texts)
{
    for (const QString& text : texts)
        encoder.write_char_array(text);
}

/// A valid identifier that is not among the taken ones.
QString variable_name(QString name, const QSet<QString>& taken)
{
    // "1st gear" becomes "x1st_gear", and a second channel of that name "x1st_gear_2".
    name.replace(QRegularExpression("[^A-Za-z0-9_]"), "_");
    if (name.isEmpty() || !name.front().isLetter())
        name.prepend('x');
    name.truncate(variable_name_length);

    QString unique = name;
    for (int number = 2; taken.contains(unique); ++number) {
        const QString suffix = '_' + QString::number(number);
        unique = name.left(MatEncoder::longest_name - suffix.size()) + suffix;
    }
    return unique;
}

} // namespace

OutputResult MAT::close()
{
    rows_ = RowStore();
    return OutputWriter::close();
}

double MAT::novalue_value() const
{
    // In the other modes NaN marks the gap, which first_written_row() and write_column() look for.
    return nan_mode() == MatNanMode::replace ? nan_value_.to_double() : nan_cell;
}

bool MAT::writeHeader()
{
    qCDebug(mat_log, "MAT::writeHeader ()");
    rows_ = RowStore(channels().size() + 1);
    // Must precede the first row, as the rule looks up its entry for a channel with a bounds
    // check.
    rule_.start(channels().size());

    const QString now = QLocale::c().toString(QDateTime::currentDateTime(), "ddd MMM d HH:mm:ss yyyy");
    MatEncoder(file()).write_file_header("MATLAB 5.0 MAT-file, Platform: WMZ.EXE, Created on: " + now);
    return file().flush();
}

bool MAT::writeRow()
{
    if (!file().is_open() || file().failed() || rows_.row_count() == maximum_rows)
        return false;

    const double novalue = novalue_value();
    // The rule counts rows, so it is asked exactly once per channel here. The time goes in last
    // because write_channel() expects it in the column after the channels.
    for (size_t index = 0; const OutputChannel& channel : channels())
        rows_.append(rule_.has_value(index++, channel, time_ms()) ? channel.physical(channel.to_double()) : novalue);
    rows_.append(to_seconds(time_ms()));
    return true;
}

bool MAT::writeTrailer()
{
    qCDebug(mat_log, "MAT::writeTrailer ()");
    qCDebug(mat_log, "time_values=%zu channel_count=%d", rows_.row_count(), channel_count());

    MatEncoder encoder(file());
    write_metadata(encoder);

    // All columns start at this row, which keeps times and values aligned.
    const size_t first_row = first_written_row();
    // The metadata's name is taken from the start, so a channel called "header" is written as
    // "header_2".
    QSet<QString> variables{metadata_variable};
    for (size_t index = 0; index < channels().size(); ++index) {
        const QString variable = variable_name(display_name(channels()[index]), variables);
        variables.insert(variable);
        write_channel(encoder, index, variable, first_row);
    }
    return file().flush();
}

QString MAT::display_name(const OutputChannel& channel) const
{
    // The double colon goes first, or it would become two dots. "ECU::Engine:Speed" gives
    // "ECU.Engine.Speed", or just "Speed" without full names.
    const QString name = QString(channel.name).replace("::", ".").replace(':', '.');
    return full_signal_names_.to_bool() ? name : name.section('.', -1);
}

size_t MAT::first_written_row() const
{
    const auto is_complete = [this](size_t row) {
        for (size_t column = 0; column < channels().size(); ++column) {
            if (std::isnan(rows_.at(row, column)))
                return false;
        }
        return true;
    };

    // Only cut_off drops rows, and only leading ones: if one channel has values from row 0 and
    // another from row 3, rows 0 to 2 go. If no row is complete, the result is the row count and
    // the columns are empty.
    size_t row = 0;
    while (nan_mode() == MatNanMode::cut_off && row < rows_.row_count() && !is_complete(row))
        ++row;
    return row;
}

void MAT::write_metadata(MatEncoder& encoder) const
{
    // Values are matched to these names by position alone; a nested structure counts as one value.
    encoder.begin_struct(metadata_variable, {"version", "source", "project", "screen", "recorder", "startdate",
                                             "starttime", "startevent", "stopdate", "stoptime", "stopevent", "user",
                                             "comment", "vehicle", "numchannels", "numdevices", "device", "bookmark"});
    write_texts(encoder, {"Vision Matlab Structure 1.0", not_available, not_available, not_available, not_available});
    write_texts(encoder, {start_date_.to_string(), start_time_.to_string()});
    write_texts(encoder, {not_available, not_available, not_available, not_available});

    encoder.begin_struct("SUSER", {"name", "value"});
    write_texts(encoder, {"User Name", not_available});
    encoder.end_struct();

    write_texts(encoder, {no_comments, not_available});
    encoder.write_double(channel_count());
    encoder.write_double(1.0);

    encoder.begin_struct("SDEVICE", {"name", "description", "comment", "strategy", "calibration", "serialnum"});
    write_texts(encoder, {device_name, device_name, no_comments, not_available, not_available, not_available});
    encoder.end_struct();

    encoder.write_char_array(not_available);
    encoder.end_struct();
}

void MAT::write_channel(MatEncoder& encoder, size_t index, const QString& variable, size_t first_row) const
{
    const OutputChannel& channel = channels()[index];
    const QString unit = channel.unit.isEmpty() ? "None" : channel.unit;
    const size_t time_column = channels().size();

    encoder.begin_struct(variable.toStdString(), {"Channelname", "Channeltype", "unit", "timeunit", "device", "period",
                                                  "time", "signals", "min", "max"});
    write_texts(encoder, {display_name(channel), "DOUBLE", unit, "s", device_name});
    encoder.write_double(1.0);
    write_column(encoder, time_column, first_row);

    encoder.begin_struct("STEST", {"values", "dimensions"});
    // The limits are found while the values are written, so min and max can only come after them.
    const auto [minimum, maximum] = write_column(encoder, index, first_row);
    encoder.write_double(1.0);
    encoder.end_struct();

    encoder.write_double(minimum);
    encoder.write_double(maximum);
    encoder.end_struct();
}

std::pair<double, double> MAT::write_column(MatEncoder& encoder, size_t column, size_t first_row) const
{
    const size_t end_row = rows_.row_count();
    const bool repeat_previous = nan_mode() == MatNanMode::cut_off;
    // In cut_off mode the last number fills later gaps: 5, NaN, 3 is written as 5, 5, 3. Cells
    // substituted here do not count towards the limits. With rows but no number both limits are
    // NaN; without rows both are 0.
    double substitute = novalue_value();
    double minimum = first_row < end_row ? nan_cell : 0.0;
    double maximum = minimum;

    encoder.begin_matrix(end_row - first_row);
    for (size_t row = first_row; row < end_row; ++row) {
        const double cell = rows_.at(row, column);
        if (std::isnan(cell)) {
            encoder.add_value(substitute);
            continue;
        }
        encoder.add_value(cell);
        // NaN stands for no number yet and is replaced explicitly, since std::min and std::max
        // would keep it as their first argument.
        minimum = std::isnan(minimum) ? cell : std::min(minimum, cell);
        maximum = std::isnan(maximum) ? cell : std::max(maximum, cell);
        if (repeat_previous)
            substitute = cell;
    }
    return {minimum, maximum};
}
