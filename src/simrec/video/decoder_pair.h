#pragma once

#include "simrec/video/av_types.h"

#include <array>
#include <future>

/// Two decoders of one stream, one of them in use. A decoder that runs threads of its own still decodes the few
/// frames after the one it gave last; flushing it waits for them. A seek throws them away, so it goes on with the other
/// decoder, which stands flushed, while the first one is flushed on a thread of its own.
///
/// One thread at a time uses the pair.
class ZelDecoderPair {
public:
    ZelDecoderPair() = default;
    ~ZelDecoderPair();
    ZelDecoderPair(const ZelDecoderPair&) = delete;
    ZelDecoderPair& operator=(const ZelDecoderPair&) = delete;

    /// False when the stream has no decoder that opens.
    bool open(const AVStream& stream, int threads);
    /// The decoder in use.
    AVCodecContext* get() const { return decoders_[current_].get(); }
    /// Forgets every frame of the decoder in use by taking the other one, once its own flush is done.
    void restart();

private:
    void finish_flush(std::size_t decoder);

    std::array<av::Codec, 2> decoders_;
    std::array<std::future<void>, 2> flushes_;
    std::size_t current_ = 0;
};
