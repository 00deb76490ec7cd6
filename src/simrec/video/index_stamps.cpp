#include "simrec/video/index_stamps.h"

#include <cstring>

void ZelIndexStamps::restamp(const AVFormatContext& input, const AVStream& stream, AVPacket& packet)
{
    if (packet.pos < 0 || packet.dts == AV_NOPTS_VALUE || packet.stream_index != stream.index ||
        std::strcmp(input.iformat->name, "avi") != 0)
        return;
    auto* indexed = const_cast<AVStream*>(&stream);
    const int entries = avformat_index_get_entries_count(indexed);
    if (!usable(*indexed, entries))
        return;
    // The index gives where a chunk's header begins, the packet where its data do, after its identifier and its size.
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

bool ZelIndexStamps::usable(AVStream& stream, int entries)
{
    if (entries == looked_at_)
        return usable_;
    looked_at_ = entries;
    // An index that lost entries counts the ones after them early: it is no better than the demuxer's count. One that
    // lists the chunks in another order than the file holds them disagrees with the file, and the count holds.
    usable_ = entries > 0 && entries == stream.nb_frames;
    for (int entry = 1; usable_ && entry < entries; ++entry)
        usable_ = avformat_index_get_entry(&stream, entry - 1)->pos < avformat_index_get_entry(&stream, entry)->pos;
    return usable_;
}
