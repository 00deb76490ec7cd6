/*
 * Helpers that write frames to log files and read them back as lines of text, so that a test can
 * compare a whole file with a list of strings. A test derived from LogTest gets a logger whose
 * file lies in the fixture's folder, hands it to record with some frames and then gives the path
 * to replay. Both ends look up their format in LogFacility, so the fixture's constructor registers
 * the formats first.
 */
#pragma once

#include "logging/frames/log_facilities.h"
#include "logging/frames/log_facility.h"
#include "logging/frames/text_log_file.h"
#include "support/can_rig.h"

#include <gmock/gmock.h>

namespace log_test {

using enum LogFileError;
using test_support::can_frame;
using testing::ElementsAre;
using testing::ElementsAreArray;

inline constexpr const char* writable_formats[] = {"ASCII", "ZEL-BINARY", "Binary (mdf)", "ASCII (Vector)"};

// The frame is a copy, so one frame can be placed at several times. Its channel is replaced even
// when none is given: it then becomes 0.
inline CanFrame at(int64_t time_us, CanFrame frame, uint8_t channel = 0)
{
    frame.set_time_us(time_us);
    frame.channel = channel;
    return frame;
}

/// Like "1234560 ch0 123 f44 [01 02]": microseconds, channel, identifier, flags and data.
inline std::string text_of(const CanFrame& frame)
{
    const QString text = QString::asprintf("%lld ch%d %x f%x [%s]", qlonglong(frame.time_us()), frame.channel, frame.id,
                                           frame.flags, frame.data_text().c_str());
    return text.toStdString();
}

inline std::vector<std::string> texts_of(const std::vector<CanFrame>& frames)
{
    std::vector<std::string> texts;
    std::ranges::transform(frames, std::back_inserter(texts), text_of);
    return texts;
}

/// The frames of a file in the format of its extension, and the names of the errors between them, up to its end.
inline std::vector<std::string> replay(const QString& path, ZelSignalIf* signal_if = nullptr,
                                       std::string (*text)(const CanFrame&) = text_of)
{
    // For "run.asc" the section behind the last dot is "asc". The facility found is dereferenced
    // at once, so the extension must belong to a registered format.
    const auto reader = LogFacility::create_by_name(LogFacility::find_by_extension(path.section('.', -1))->name);
    reader->set_settings({.filename = path, .write_mode = LogWriteMode::read});
    reader->set_interface(signal_if);
    if (const LogFileError error = reader->open(); error != Success)
        return {log_file_error_text(error)};

    std::vector<std::string> texts;
    LogFileError result;
    // One frame object serves the whole loop, so a field that a reader leaves unset still holds
    // the previous frame's value. Reading goes on after an error, except after ReadError, whose
    // name is the last entry.
    for (CanFrame frame; (result = reader->read_frame(frame)) != EndOfFile;) {
        EXPECT_LE(frame.dlc, CAN_MAX_FD_LENGTH);
        texts.push_back(result == Success ? text(frame) : log_file_error_text(result));
        if (result == ReadError)
            break;
    }
    return texts;
}

/// Logs the frames as one measurement.
inline void record(LogFile& logger, const std::vector<CanFrame>& frames)
{
    ASSERT_EQ(logger.open(), Success);
    logger.set_stopped(false);
    for (const CanFrame& frame : frames)
        ASSERT_EQ(logger.log_message(frame), Success);
    logger.measurement_stopped();
    ASSERT_EQ(logger.close(), Success);
}

struct LogTest : testing::Test {
    LogTest() { register_log_facilities(); }

    /// Without a file name it writes "run" with the format's extension in the folder.
    std::unique_ptr<LogFile> logger(const QString& format, LogSettings settings = {}) const
    {
        auto created = LogFacility::create_by_name(format);
        if (settings.filename.isEmpty())
            settings.filename = folder.filePath("run." + created->facility().extension);
        created->set_settings(settings);
        return created;
    }

    std::unique_ptr<LogFile> text_logger(const QString& format, const TextLogOptions& options) const
    {
        auto created = logger(format);
        // The cast is unchecked: the format must be one whose logger is a TextLogFile, such as
        // "ASCII".
        static_cast<TextLogFile&>(*created).set_options(options);
        return created;
    }

    test_support::TempDir folder;
};

} // namespace log_test
