#include "simrec/video/index_stamps.h"

#include <cstring>

void restamp_from_index(const AVFormatContext& input, const AVStream& stream, AVPacket& packet)
{
    if (packet.pos < 0 || packet.dts == AV_NOPTS_VALUE || packet.stream_index != stream.index ||
        std::strcmp(input.iformat->name, "avi") != 0)
        return;
    // An index that lost entries counts the ones after them early: it is no better than the demuxer's count.
    auto* indexed = const_cast<AVStream*>(&stream);
    const int entries = avformat_index_get_entries_count(indexed);
    if (entries < 1 || entries != stream.nb_frames)
        return;
    // The chunks lie in the file in the order of their stamps. The index gives where a chunk's header begins, the
    // packet where its data do, after its identifier and its size.
    constexpr int64_t chunk_header = 8;
    const int64_t header = packet.pos - chunk_header;
    int low = 0;
    int high = entries - 1;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        const AVIndexEntry* entry = avformat_index_get_entry(indexed, middle);
        if (entry->pos == header) {
            const int64_t shift = entry->timestamp - packet.dts;
            packet.dts += shift;
            if (packet.pts != AV_NOPTS_VALUE)
                packet.pts += shift;
            return;
        }
        if (entry->pos < header)
            low = middle + 1;
        else
            high = middle - 1;
    }
}
