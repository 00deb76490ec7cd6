#pragma once

#include "logging/signals/output_channel.h"
#include "logging/signals/output_option.h"
#include "platform/output_file.h"

#include <deque>

class OutputFormat;
class QWidget;

enum class OutputResult { ok, no_file_name, write_failed, cannot_open, invalid_channel };

/// The base of the measurement file formats: the columns, the row being built, the options and the file.
///
/// A file is written by open(), writeHeader(), any number of writeRow(), writeTrailer() and close(); the channels and
/// options must not change meanwhile. A writer has no lock: OutputRecorder drives it for values from several threads.
class OutputWriter {
public:
    OutputWriter() = default;
    OutputWriter(const OutputWriter&) = delete;
    OutputWriter& operator=(const OutputWriter&) = delete;
    virtual ~OutputWriter() = default;

    /// The registry entry that made the writer, if one did.
    const OutputFormat* format_entry() const { return format_; }

    const QString& file_name() const { return file_name_; }
    void set_file_name(const QString& name) { file_name_ = name; }

    /// Creates the file, after closing the previous one.
    virtual OutputResult open();
    /// Gives write_failed when anything written since open() did not reach the file.
    virtual OutputResult close();

    /// Each is false when no file is open or a write has failed.
    virtual bool writeHeader() = 0;
    virtual bool writeRow() = 0;
    virtual bool writeTrailer() = 0;
    /// Hands what was written to the system, where it survives a crash of the program.
    virtual bool flush() { return file_.flush(); }

    /// Rows come at a fixed interval, not with the values of the first channel.
    virtual bool time_implicit() const = 0;
    /// That interval in milliseconds, at least 1.
    int time_interval() const;

    /// Replaces all channels by new ones.
    void set_channel_count(int count);
    int channel_count() const { return static_cast<int>(channels_.size()); }
    /// Null for an invalid index.
    OutputChannel* channel_at(int index);
    OutputResult set_channel_name(int index, const QString& name);
    OutputResult set_channel_unit(int index, const QString& unit);
    OutputResult set_channel_type(int index, OutputValueType type, size_t block_size = 0);

    OutputResult set_value_int(int index, int32_t value);
    OutputResult set_value_unsigned(int index, uint32_t value);
    OutputResult set_value_double(int index, double value);
    OutputResult set_value_bytes(int index, std::span<const uint8_t> bytes);
    /// Forgets all values.
    void clear_row();
    /// Keeps the values, but as old ones.
    void clear_changed();

    void set_time(uint32_t seconds, uint32_t microseconds);
    void advance_time(int64_t milliseconds) { time_ms_ += milliseconds; }
    int64_t time_ms() const { return time_ms_; }
    int64_t time_seconds() const;

    /// For a format's construction. Options are stored in the order they are added; the reference stays valid.
    const OutputOption& add_option(const char* name, OutputOption::Value initial);
    const std::deque<OutputOption>& options() const { return options_; }
    int option_count() const { return static_cast<int>(options_.size()); }
    /// Null for an invalid index.
    OutputOption* option_at(int index);
    /// Both throw std::out_of_range for a name that the format does not have.
    const OutputOption& option(const QString& name) const;
    void set_option(const QString& name, OutputOption::Value value);
    /// Runs the format's modal options dialog, if one is registered.
    void options_dialog(QWidget* parent);

protected:
    /// The interval that the options ask for, in milliseconds.
    virtual int requested_interval() const = 0;

    const std::vector<OutputChannel>& channels() const { return channels_; }
    platform::OutputFile& file() { return file_; }
    /// Creates the file under a name made from file_name(), as a series of numbered files does. Without a file name
    /// there is nothing to make it from: `no_file_name`.
    OutputResult open_as(const QString& name);

    struct NameParts {
        QString base; // with the directory
        QString extension;
    };
    /// file_name(), cut at the last dot of its last component.
    NameParts file_name_parts() const;

private:
    friend class OutputFormat;

    template <class Change>
    OutputResult change_channel(int index, Change change);
    size_t option_index(const QString& name) const;

    const OutputFormat* format_ = nullptr;
    QString file_name_;
    platform::OutputFile file_;
    std::vector<OutputChannel> channels_;
    std::deque<OutputOption> options_;
    int64_t time_ms_ = 0;
};
