#pragma once

#include "simrec/video/av_types.h"

/// Gives a packet that an AVI demuxer read the stamps that the file's index holds for the place it was read at.
///
/// Reading on, the demuxer counts the chunks of a stream to stamp them. Where a chunk's header was overwritten, it
/// finds the next chunk and stamps it as the one lost, and every frame after it one early, up to the next seek. The
/// index tells each chunk's place: where it lists every frame that the header counts, a packet read at a place that
/// it lists takes that entry's stamp. Other files and packets stay as they are.
void restamp_from_index(const AVFormatContext& input, const AVStream& stream, AVPacket& packet);
