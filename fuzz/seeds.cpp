/*
 * Gathers starting inputs for the fuzzer from two sources: sample files in the checkout and bytes
 * made here. source_files() expands wildcards and hands each match to source_file(), which turns
 * .hex text into bytes. log_seeds() adds to its samples what a writable format itself produces, by
 * recording a fixed set of frames to a temporary file and reading that back.
 * flash_container_seeds() builds its input purely in memory.
 */
#include "seeds.h"

#include "logging/frames/log_facility.h"
#include "logging/frames/log_file.h"
#include "logging/frames/text_log_file.h"
#include "support/can_rig.h"
#include "support/environment.h"

namespace {

QDir checkout()
{
    return test_support::beside_programs("../../..");
}

/// With options, a text log written with those, and nothing for a log of another kind.
QByteArray written_log(const LogFacility& facility, const std::optional<TextLogOptions>& options = {})
{
    using test_support::can_frame;
    const CanFrame frames[] = {
        can_frame(0x100, {1, 2, 3}),
        can_frame(0x18ea0102, {1, 2, 3, 4, 5, 6, 7, 8}, CANMSG_FLAG_EXT_ID | CANMSG_FLAG_TXACK),
        can_frame(0x7ff, std::vector<uint8_t>(16, 0xa5), CANMSG_FLAG_FDF),
        can_frame(0x1f, {0, 9, 10, 99, 100, 255}),
        can_frame(1, {}, CANMSG_FLAG_REMOTE),
        can_frame(0, {}, CANMSG_FLAG_ERROR),
    };

    const test_support::TempDir folder;
    const auto log = facility.factory(facility);
    log->set_filename(folder.filePath("seed." + facility.extension));
    if (options) {
        // Checked before open(), so a log of another kind returns an empty array without
        // recording, and log_seeds() drops it.
        auto* text = dynamic_cast<TextLogFile*>(log.get());
        if (!text)
            return {};
        text->set_options(*options);
    }
    log->open();
    log->set_stopped(false);
    int64_t time_us = 0;
    for (CanFrame frame : frames) {
        // Stamps rise by 1,234,560 µs a frame: 1.23456 s, 2.46912 s, up to 7.40736 s for the
        // sixth.
        frame.set_time_us(time_us += 1'234'560);
        log->log_message(frame);
    }
    log->measurement_stopped();
    log->close();
    return test_support::read_file(log->path());
}

} // namespace

QByteArray source_file(const QString& path)
{
    const QByteArray content = test_support::read_file(checkout().filePath(path));
    // fromHex() skips characters that are no hex digits, so such files may hold spaces and line
    // breaks.
    return path.endsWith(".hex") ? QByteArray::fromHex(content) : content;
}

std::vector<QByteArray> source_files(const QStringList& patterns)
{
    std::vector<QByteArray> contents;
    for (const QString& pattern : patterns) {
        const QFileInfo place(checkout(), pattern);
        for (const QFileInfo& file : place.dir().entryInfoList({place.fileName()}, QDir::Files))
            contents.push_back(source_file(file.absoluteFilePath()));
    }
    return contents;
}

std::vector<QByteArray> log_seeds(const LogFacility& facility)
{
    const QString pattern = "fuzz/seeds/*." + facility.extension;
    // Two patterns are needed, as one ending in the extension does not match names with .hex after
    // it.
    std::vector<QByteArray> seeds = source_files({pattern, pattern + ".hex"});
    if (facility.can_write()) {
        seeds.push_back(written_log(facility));
        // The other base and relative times, which text logs read in columns of other widths
        const TextLogOptions other{.data_hex = false, .id_hex = false, .abs_time = false};
        if (QByteArray seed = written_log(facility, other); !seed.isEmpty())
            seeds.push_back(std::move(seed));
    }
    return seeds;
}

std::vector<QByteArray> flash_container_seeds()
{
    const auto record = [](const char* tag, const char* fields) {
        constexpr int record_size = 512;
        // The first record has 4 tag bytes and 20 from the digits, then 488 zeros to reach 512.
        return (tag + QByteArray::fromHex(fields)).leftJustified(record_size, '\0');
    };
    return {record("BEG ", "00000000 00000000 000000fe 00000000 00000004") + record("DATA", "0004 01020304")};
}
