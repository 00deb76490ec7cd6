#include "simrec/video/video_sources.h"

#include "simrec/video/message_limiter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <QLoggingCategory>

#include <algorithm>
#include <array>
#include <mutex>
#include <span>
#include <type_traits>
#include <utility>

namespace {

Q_LOGGING_CATEGORY(library_log, "zel.video.libraries", QtWarningMsg)

constexpr char capture_format[] = "video4linux2";
constexpr const char* compressor_names[] = {"mjpeg", "mpeg4", "ffv1", "huffyuv"};

// The decoders' threads may still speak while the program ends, so the limiter is never destroyed.
static_assert(std::is_trivially_destructible_v<ZelMessageLimiter>);
constinit ZelMessageLimiter library_lines;

void write_library_lines(const ZelMessageLimiter::Due& due)
{
    for (std::size_t i = 0; i < due.count; ++i) {
        const ZelMessageLimiter::Line& line = due.lines[i];
        const QString text = QString::fromUtf8(line.text.data(), qsizetype(line.length));
        if (line.left_out == 0)
            qCDebug(library_log).noquote() << text;
        else
            qCDebug(library_log).noquote() << text << QString("(%1 more like it left out)").arg(line.left_out);
    }
}

/// Takes the libraries' lines, from whichever thread they come, into the program's debug output. A damaged file makes
/// a decoder complain of every frame, so repeats are counted instead of written.
void pass_library_line(void* object, int level, const char* format, va_list arguments)
{
    if ((level & 0xff) > av_log_get_level() || !library_log().isDebugEnabled())
        return;
    std::array<char, ZelMessageLimiter::line_capacity> line;
    int prefix = 1;
    const int length = av_log_format_line2(object, level, format, arguments, line.data(), int(line.size()), &prefix);
    if (length <= 0)
        return;
    std::size_t size = std::min(std::size_t(length), line.size() - 1);
    while (size > 0 && (line[size - 1] == '\n' || line[size - 1] == '\r'))
        --size;
    if (size == 0)
        return;
    // What the line quotes may come from the file; control characters from there would steer the terminal.
    for (char& c : std::span(line.data(), size)) {
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f)
            c = '?';
    }
    write_library_lines(library_lines.admit(format, {line.data(), size}, ZelMessageLimiter::Clock::now()));
}

void register_devices()
{
    static std::once_flag once;
    std::call_once(once, [] {
        avdevice_register_all();
        // Only failures, and those into the debug output: the program reports them itself, as results.
        av_log_set_level(AV_LOG_ERROR);
        av_log_set_callback(&pass_library_line);
    });
}

} // namespace

void prepare_video_libraries()
{
    register_devices();
}

void flush_video_library_messages()
{
    for (;;) {
        const ZelMessageLimiter::Due due = library_lines.flush();
        if (due.count == 0)
            return;
        write_library_lines(due);
    }
}

std::vector<ZelVideoSource> video_sources()
{
    register_devices();
    std::vector<ZelVideoSource> sources;
    if (const AVInputFormat* format = av_find_input_format(capture_format)) {
        AVDeviceInfoList* list = nullptr;
        if (avdevice_list_input_sources(format, nullptr, nullptr, &list) >= 0 && list) {
            for (int i = 0; i < list->nb_devices; ++i) {
                const AVDeviceInfo& device = *list->devices[i];
                const QString url = QString::fromUtf8(device.device_name);
                const QString name = device.device_description && *device.device_description
                                         ? QString::fromUtf8(device.device_description)
                                         : url;
                sources.push_back({name, capture_format, url, true});
            }
        }
        avdevice_free_list_devices(&list);
        std::ranges::sort(sources, device_name_before, &ZelVideoSource::url);
    }
    if (!qEnvironmentVariableIsEmpty(video_test_source_variable))
        sources.push_back({"Test Pattern", "lavfi", "testsrc=size=320x240:rate=25"});
    return sources;
}

bool device_name_before(const QString& a, const QString& b)
{
    // The text and the digits at its end; leading zeros do not count.
    const auto split = [](const QString& name) {
        int digits = name.size();
        while (digits > 0 && name[digits - 1].isDigit())
            --digits;
        int significant = digits;
        while (significant + 1 < name.size() && name[significant] == u'0')
            ++significant;
        return std::pair(QStringView(name).left(digits), QStringView(name).mid(significant));
    };
    const auto [a_text, a_number] = split(a);
    const auto [b_text, b_number] = split(b);
    if (const int text = a_text.compare(b_text); text != 0)
        return text < 0;
    if (a_number.size() != b_number.size())
        return a_number.size() < b_number.size();
    if (const int number = a_number.compare(b_number); number != 0)
        return number < 0;
    return a < b;
}

bool find_video_source(const QString& name, ZelVideoSource& source)
{
    const std::vector<ZelVideoSource> sources = video_sources();
    const auto found = name.isEmpty() ? sources.begin() : std::ranges::find(sources, name, &ZelVideoSource::name);
    if (found == sources.end())
        return false;
    source = *found;
    return true;
}

QStringList video_compressors()
{
    QStringList names;
    for (const char* name : compressor_names) {
        if (avcodec_find_encoder_by_name(name))
            names.append(name);
    }
    return names;
}
