/*
 * Switches between two decoders on a seek, flushing the one left behind in the background and
 * waiting for that flush before it is used again or freed.
 */
#include "simrec/video/decoder_pair.h"

ZelDecoderPair::~ZelDecoderPair()
{
    finish_flush(0);
    finish_flush(1);
}

bool ZelDecoderPair::open(const AVStream& stream, int threads)
{
    for (av::Codec& decoder : decoders_) {
        decoder = av::open_decoder(stream, threads);
        if (!decoder)
            return false;
    }
    return true;
}

void ZelDecoderPair::restart()
{
    AVCodecContext* used = get();
    flushes_[current_] = std::async(std::launch::async, [used] { avcodec_flush_buffers(used); });
    current_ = 1 - current_;
    // Waits only where a second seek follows before the earlier flush has ended.
    finish_flush(current_);
}

void ZelDecoderPair::finish_flush(std::size_t decoder)
{
    if (flushes_[decoder].valid())
        flushes_[decoder].get();
}
