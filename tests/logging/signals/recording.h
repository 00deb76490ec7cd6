/*
 * Sets up a complete recording in a temporary folder for the writer tests: a writer of the wanted
 * format with its channels and options, and the recorder that feeds it. A test calls start, sends
 * samples, calls stop and then looks at the files with read or a Python script. A Recording can be
 * started again after a stop.
 */
#pragma once

#include "base/signal_value.h"
#include "logging/signals/output_format.h"
#include "logging/signals/output_formats.h"
#include "logging/signals/output_recorder.h"
#include "logging/signals/output_writer.h"
#include "support/environment.h"
#include "support/files.h"
#include "support/programs.h"

#include <gtest/gtest.h>

#include <QDir>

struct Column {
    QString name;
    OutputValueType type = OutputValueType::signed_integer;
    QString unit = {};
};

using Options = std::vector<std::pair<QString, OutputOption::Value>>;

inline constexpr auto real = OutputValueType::real;
inline constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

// The name must match a registered format exactly, as find returns null for others and the result
// is used unchecked.
inline std::unique_ptr<OutputWriter> make_writer(const QString& format)
{
    register_output_formats();
    return OutputFormat::find(format)->create_writer();
}

/// A recording as a data window makes it: under a decimal-comma locale, into a folder with a dot in its name.
struct Recording {
    Recording(const QString& format, const QString& file, const std::vector<Column>& columns,
              const Options& options = {})
        : writer(make_writer(format))
    {
        QDir(dir.path()).mkdir("a.b");
        writer->set_file_name(path(file));
        // The channels have to exist before they can get a name, unit and type.
        writer->set_channel_count(int(columns.size()));
        for (int index = 0; const Column& column : columns) {
            writer->set_channel_name(index, column.name);
            writer->set_channel_unit(index, column.unit);
            // Moves on to the next column, so this call has to stay the last of the three.
            writer->set_channel_type(index++, column.type);
        }
        for (const auto& [name, value] : options)
            writer->set_option(name, value);
    }

    QString path(const QString& file) const { return dir.filePath("a.b/" + file); }
    QByteArray read(const QString& file) const { return test_support::read_file(path(file)); }
    QStringList files() const { return QDir(path({})).entryList(QDir::Files); }

    bool start() { return recorder.start(*writer); }

    template <class Number>
    void send(int channel, int64_t time_ms, Number number)
    {
        // Channel 0 is the one that triggers rows. The number keeps its own type on the way into
        // the value.
        recorder.record(channel, ZelSignalValue(number, ZelTimestamp::from_milliseconds(time_ms)), channel == 0);
    }

    /// False when a write has failed.
    bool stop()
    {
        // Stopping first lets a failure of the last write count too. One already fetched with
        // take_failure is not reported again.
        recorder.stop();
        return !recorder.take_failure();
    }

    /// What a Python script prints about the files; it runs in their folder.
    QByteArray inspect(const QString& script) const
    {
        return test_support::run_python("import os, struct, sys\nos.chdir(sys.argv[1])\n" + script, {path({})});
    }

    // The locale comes first so that the writer is created under it, and the recorder last so that
    // it is destroyed while its writer still exists.
    test_support::CommaLocale locale;
    test_support::TempDir dir;
    std::unique_ptr<OutputWriter> writer;
    OutputRecorder recorder;
};
