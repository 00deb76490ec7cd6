/*
 * Implements what the file formats share: the output file, the channels of the current row, the
 * row time and the options. Access to a channel by index reports a bad index through a result or a
 * null pointer, whereas an unknown option name throws.
 */
#include "logging/signals/output_writer.h"

#include "logging/signals/output_format.h"

#include <algorithm>
#include <stdexcept>

namespace {

constexpr int64_t ms_per_second = 1000;
constexpr int64_t us_per_ms = 1000;

} // namespace

OutputResult OutputWriter::open()
{
    return open_as(file_name_);
}

OutputResult OutputWriter::open_as(const QString& name)
{
    // The call is virtual, so a format also drops its own state of the previous file here, as
    // Rpc3Writer does.
    close();
    // Tests file_name_ and not `name`: a name derived from an empty one, such as a bare number,
    // need not be empty itself.
    if (file_name_.isEmpty())
        return OutputResult::no_file_name;
    return file_.open(name) ? OutputResult::ok : OutputResult::cannot_open;
}

OutputResult OutputWriter::close()
{
    // Without an open file the answer is ok, so callers may close without asking first.
    return !file_.is_open() || file_.close() ? OutputResult::ok : OutputResult::write_failed;
}

OutputWriter::NameParts OutputWriter::file_name_parts() const
{
    const int dot = file_name_.lastIndexOf('.');
    // A dot before the last slash belongs to a directory: "dir.v2/run" has them at 3 and 6 and
    // stays whole, while "dir/run.dat" is cut at 7. With neither present, both are -1 and the name
    // stays whole too.
    if (dot <= file_name_.lastIndexOf('/'))
        return {file_name_, {}};
    return {file_name_.left(dot), file_name_.mid(dot + 1)};
}

int OutputWriter::time_interval() const
{
    // OutputRecorder advances the row time by this interval until it catches up; with 0 its loop
    // would not end.
    return std::max(requested_interval(), 1);
}

void OutputWriter::set_channel_count(int count)
{
    // Pointers taken from channel_at() are invalid afterwards. A negative count gives no channels.
    channels_.assign(static_cast<size_t>(std::max(count, 0)), {});
}

OutputChannel* OutputWriter::channel_at(int index)
{
    return index >= 0 && index < channel_count() ? &channels_[static_cast<size_t>(index)] : nullptr;
}

template <class Change>
OutputResult OutputWriter::change_channel(int index, Change change)
{
    OutputChannel* channel = channel_at(index);
    if (!channel)
        return OutputResult::invalid_channel;
    change(*channel);
    return OutputResult::ok;
}

OutputResult OutputWriter::set_channel_name(int index, const QString& name)
{
    return change_channel(index, [&](OutputChannel& channel) { channel.name = name; });
}

OutputResult OutputWriter::set_channel_unit(int index, const QString& unit)
{
    return change_channel(index, [&](OutputChannel& channel) { channel.unit = unit; });
}

OutputResult OutputWriter::set_channel_type(int index, OutputValueType type, size_t block_size)
{
    return change_channel(index, [&](OutputChannel& channel) { channel.set_type(type, block_size); });
}

OutputResult OutputWriter::set_value_int(int index, int32_t value)
{
    return change_channel(index, [&](OutputChannel& channel) { channel.store(value); });
}

OutputResult OutputWriter::set_value_unsigned(int index, uint32_t value)
{
    return change_channel(index, [&](OutputChannel& channel) { channel.store(value); });
}

OutputResult OutputWriter::set_value_double(int index, double value)
{
    return change_channel(index, [&](OutputChannel& channel) { channel.store(value); });
}

OutputResult OutputWriter::set_value_bytes(int index, std::span<const uint8_t> bytes)
{
    return change_channel(index, [&](OutputChannel& channel) { channel.store(bytes); });
}

void OutputWriter::clear_row()
{
    std::ranges::for_each(channels_, &OutputChannel::clear);
}

void OutputWriter::clear_changed()
{
    std::ranges::for_each(channels_, &OutputChannel::clear_changed);
}

void OutputWriter::set_time(uint32_t seconds, uint32_t microseconds)
{
    // The 64-bit constant makes the product 64 bits wide, so 5000000 s do not overflow. Fractions
    // of a millisecond are dropped: 2 s and 1999 us give 2001 ms.
    time_ms_ = seconds * ms_per_second + microseconds / us_per_ms;
}

int64_t OutputWriter::time_seconds() const
{
    return time_ms_ / ms_per_second;
}

const OutputOption& OutputWriter::add_option(const char* name, OutputOption::Value initial)
{
    // A deque does not move its elements when one is added at the end; a vector could, and would
    // break the references handed out before.
    return options_.emplace_back(name, std::move(initial));
}

OutputOption* OutputWriter::option_at(int index)
{
    return index >= 0 && index < option_count() ? &options_[static_cast<size_t>(index)] : nullptr;
}

const OutputOption& OutputWriter::option(const QString& name) const
{
    return options_[option_index(name)];
}

void OutputWriter::set_option(const QString& name, OutputOption::Value value)
{
    // The option takes the kind of the new value: text stored in an integer option makes it a text
    // option, and it is then saved as text.
    options_[option_index(name)].set_value(std::move(value));
}

size_t OutputWriter::option_index(const QString& name) const
{
    const auto found = std::ranges::find(options_, name, &OutputOption::name);
    if (found == options_.end())
        throw std::out_of_range("no output option named " + name.toStdString());
    return static_cast<size_t>(found - options_.begin());
}

void OutputWriter::options_dialog(QWidget* parent)
{
    if (format_ && format_->options_editor())
        format_->options_editor()(*this, parent);
}
