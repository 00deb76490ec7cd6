#include "simrec/video/video_sources.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <mutex>

namespace {

constexpr char capture_format[] = "video4linux2";
constexpr const char* compressor_names[] = {"mjpeg", "mpeg4", "ffv1", "huffyuv"};

void register_devices()
{
    static std::once_flag once;
    std::call_once(once, [] {
        avdevice_register_all();
        // The libraries' own remarks would only fill the terminal; failures come back as results.
        av_log_set_level(AV_LOG_ERROR);
    });
}

} // namespace

void prepare_video_libraries()
{
    register_devices();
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
                sources.push_back({name, capture_format, url});
            }
        }
        avdevice_free_list_devices(&list);
        std::ranges::sort(sources, {}, &ZelVideoSource::url);
    }
    if (!qEnvironmentVariableIsEmpty(video_test_source_variable))
        sources.push_back({"Test Pattern", "lavfi", "testsrc=size=320x240:rate=25"});
    return sources;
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
