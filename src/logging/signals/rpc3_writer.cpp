// header   blocks of four parameters; a parameter is a keyword in 32 bytes and a value text in 96
// data     frames; a frame holds 1024 little-endian 16-bit samples of each channel in turn
//
// The header has a fixed size, so it is written again at the end, with the number of frames and the channels' limits.

#include "logging/signals/rpc3_writer.h"

#include "base/byte_order.h"
#include "logging/signals/output_encoding.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <ratio>

namespace {

constexpr size_t keyword_size = 32;
constexpr size_t value_size = 96;
constexpr size_t parameters_per_block = 4;
constexpr size_t block_size = parameters_per_block * (keyword_size + value_size);
// The entries of general[] in header(), 20 of them, and PARENT_1. A parameter added there must be
// counted here too, or NUM_PARAMS and the block count no longer match the header.
constexpr size_t general_parameter_count = 21;
constexpr size_t parameters_per_channel = 6;
constexpr size_t longest_label = 63;
constexpr int full_scale = 32768;
constexpr double largest_scaled_sample = 32766;

// Test rigs run at 204.8 Hz. Rows come at whole milliseconds, so they are taken at 200 Hz and only labelled so.
constexpr double nominal_frequency = 204.8;
constexpr double nominal_row_frequency = 200.0;

/// Twelve decimals and an exponent of three digits.
std::string real_text(double value)
{
    constexpr int exponent_digits = 3;
    QByteArray text = QByteArray::number(value, 'e', 12);
    if (const int exponent = text.indexOf('e'); exponent >= 0) {
        const int digits = exponent + 2;
        // Qt writes two exponent digits where they suffice: 0.005 gives "5.000000000000e-03", and
        // the "03" behind the sign becomes "003". Infinity and NaN contain no 'e' and are left
        // alone.
        text = text.left(digits) + text.mid(digits).rightJustified(exponent_digits, '0');
    }
    return text.toStdString();
}

void write_parameter(std::string& header, std::string_view keyword, std::string_view value)
{
    append_text_field(header, keyword, keyword_size);
    append_text_field(header, value, value_size);
}

std::string label(const QString& text)
{
    return to_8bit(text).substr(0, longest_label);
}

double scale_of(const OutputChannel& channel)
{
    // Bounds of -10 and 5 give 10 / 32766, so that -10 lands on -32766. As the bounds differ, one
    // of them is not 0 and neither is the scale. Without a range the factor serves, and with an
    // offset of 0 the sample is then the raw value.
    if (channel.upper_bound > channel.lower_bound)
        return std::max(std::abs(channel.lower_bound), std::abs(channel.upper_bound)) / largest_scaled_sample;
    return channel.factor;
}

} // namespace

OutputResult Rpc3Writer::close()
{
    // writeTrailer() needs the states for the last frame and the final header, so it has to run
    // before this.
    states_.clear();
    return OutputWriter::close();
}

bool Rpc3Writer::has_nominal_frequency() const
{
    return time_has_frequency_.to_bool() && time_frequency_.to_double() == nominal_frequency;
}

double Rpc3Writer::sample_interval() const
{
    if (has_nominal_frequency())
        return 1.0 / nominal_row_frequency;
    // A frequency of 0 or less falls through to the interval option instead of being divided by.
    if (time_has_frequency_.to_bool() && time_frequency_.to_double() > 0.0)
        return 1.0 / time_frequency_.to_double();
    return to_seconds(time_interval_.to_int());
}

int Rpc3Writer::requested_interval() const
{
    // Seconds become whole milliseconds: 300 Hz asks for 3.33 ms and gets 3. At 3000 Hz the result
    // is 0, which time_interval() raises to 1.
    return saturating_cast<int>(std::round(sample_interval() * std::milli::den));
}

bool Rpc3Writer::writeHeader()
{
    states_.clear();
    // The states must exist before header() runs, which counts them as the channels and writes
    // their scales.
    for (const OutputChannel& channel : channels())
        states_.push_back({.scale = scale_of(channel)});
    // Taken once, so the header written at the end repeats the start of the recording. The C
    // locale keeps the month names English whatever the user's language.
    date_ = to_8bit(QLocale::c().toString(QDateTime::currentDateTime(), "dd-MMM-yyyy HH:mm:ss"));
    frame_bytes_.reserve(points_per_frame * sizeof(int16_t));
    fill_ = 0;
    frame_count_ = 0;
    return file().write(header()) && file().flush();
}

bool Rpc3Writer::writeRow()
{
    if (!file().is_open() || file().failed())
        return false;
    // A row left out is no failure; returning false would make OutputRecorder stop recording.
    if (all_must_be_valid_.to_bool() && !std::ranges::all_of(channels(), &OutputChannel::is_set))
        return true;

    for (size_t index = 0; Rpc3ChannelState & state : states_) {
        const OutputChannel& channel = channels().at(index++);
        // The default is a raw number: it is converted to the channel's type and then goes through
        // factor and offset like a stored value.
        const double value = channel.physical(channel.value_or(default_value_.to_double()));
        state.frame[fill_] = saturating_cast<int16_t>(value / state.scale);
        // The first value sets both limits. Starting from zeros would pull 0 into the range of a
        // channel that only sees 20 to 30. The limits take the physical value, before its
        // conversion to 16 bits.
        const auto [lower, upper] = state.limits.value_or(Rpc3ChannelState::Limits{value, value});
        state.limits = {std::min(lower, value), std::max(upper, value)};
    }
    // The row that fills the frame also writes it and resets fill_, so the next row does not index
    // past the frame's end.
    return ++fill_ < points_per_frame || flush_frame();
}

bool Rpc3Writer::writeTrailer()
{
    // The last frame goes first, because it raises the frame count that the header then states.
    // With no rows pending there is nothing to flush, and a flush would count a frame too many.
    return (fill_ == 0 || flush_frame()) && file().write_at(0, header());
}

// Needs at least one row in the frame, since fill_ - 1 is the last sample. With 3 rows, points 3
// to 1023 repeat the sample at index 2.
bool Rpc3Writer::flush_frame()
{
    for (const Rpc3ChannelState& state : states_) {
        frame_bytes_.clear();
        // A short frame is filled up with its last sample.
        for (size_t point = 0; point < points_per_frame; ++point)
            append_le<int16_t>(frame_bytes_, state.frame[std::min(point, fill_ - 1)]);
        file().write(frame_bytes_);
    }
    fill_ = 0;
    ++frame_count_;
    return !file().failed();
}

std::string Rpc3Writer::header() const
{
    const size_t parameter_count = general_parameter_count + parameters_per_channel * states_.size();
    // Rounds up to whole blocks: 2 channels give 21 + 12 = 33 parameters, hence 9 blocks.
    const size_t block_count = (parameter_count + parameters_per_block - 1) / parameters_per_block;
    // At the nominal frequency the file states 0.0048828125 s although the rows are 5 ms apart.
    // Otherwise it states the rounded interval that the rows really have: 0.003 s for 300 Hz.
    const double delta_t = has_nominal_frequency() ? 1.0 / nominal_frequency : to_seconds(time_interval());
    const std::pair<const char*, std::string> general[] = {
        {"FORMAT", "BINARY"},
        {"NUM_HEADER_BLOCKS", std::to_string(block_count)},
        {"NUM_PARAMS", std::to_string(parameter_count)},
        {"FILE_TYPE", "TIME_HISTORY"},
        {"DATA_TYPE", "SHORT_INTEGER"},
        {"TIME_TYPE", "RESPONSE"},
        {"OPERATION", "ZELCONV"},
        {"DELTA_T", real_text(delta_t)},
        {"DESCRIPTION", ""},
        {"OPERATION", "DRIVE"},
        {"DATE", date_},
        {"CHANNELS", std::to_string(states_.size())},
        {"PTS_PER_FRAME", std::to_string(points_per_frame)},
        {"PTS_PER_GROUP", std::to_string(points_per_frame)},
        {"HALF_FRAMES", "0"},
        {"REPEATS", "0"},
        {"BYPASS_FILTER", "0"},
        {"AVERAGES", "0"},
        {"INT_FULL_SCALE", std::to_string(full_scale)},
        {"FRAMES", std::to_string(frame_count_)},
    };

    std::string bytes;
    for (const auto& [keyword, value] : general)
        write_parameter(bytes, keyword, value);
    for (size_t index = 0; const Rpc3ChannelState& state : states_) {
        const OutputChannel& channel = channels().at(index);
        // Keywords number the channels from 1, so the index is raised here, after it has served to
        // fetch the channel.
        const std::string number = std::to_string(++index);
        const auto [lower, upper] = state.limits.value_or(Rpc3ChannelState::Limits{});
        write_parameter(bytes, "DESC.CHAN_" + number, label(channel.short_name()));
        write_parameter(bytes, "UNITS.CHAN_" + number, label(channel.unit));
        write_parameter(bytes, "MAP.CHAN_" + number, number);
        write_parameter(bytes, "SCALE.CHAN_" + number, real_text(state.scale));
        write_parameter(bytes, "LOWER_LIMIT.CHAN_" + number, real_text(lower));
        write_parameter(bytes, "UPPER_LIMIT.CHAN_" + number, real_text(upper));
    }
    write_parameter(bytes, "PARENT_1", R"(c:\dummy.log)");
    // Zeros fill the last block: 33 parameters take 4224 bytes and 9 blocks 4608. The size depends
    // on the number of channels alone, so the final header covers the first one exactly and leaves
    // the frames behind it intact.
    bytes.resize(block_count * block_size, '\0');
    return bytes;
}
