#pragma once

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace av {

/// How the scaler reads or writes samples: in their plain format, and over the full range of their values or the
/// narrower one of video. A YUVJ format is its YUV one in full range, as the scaler would take it too, with a warning.
struct ScalerInput {
    int format = -1;
    bool full_range = false;
    bool operator==(const ScalerInput&) const = default;
};
ScalerInput scaler_samples(int format, AVColorRange range);
ScalerInput scaler_input(const AVFrame& frame);

/// A scaler of pictures of that size from one kind of samples to another, at the same size, with that many threads
/// of its own; null where the scaler takes none such.
SwsContext* make_scaler(int width, int height, ScalerInput input, ScalerInput output, int threads);
/// The same to BGRA pictures.
SwsContext* make_bgra_scaler(int width, int height, ScalerInput input, int threads);

/// Converts a picture to BGRA in stripes of rows that a few threads share, the calling thread among them: it takes
/// every stripe that no other thread has begun, so that it never waits for a thread that the system has not run yet,
/// and waits only for the stripes under way. On a busy machine this is quicker than the scaler's own threads, which
/// each own a fixed share of the picture.
///
/// Only for formats whose rows the scaler converts each on its own, without filtering between them: the stripes then
/// give the same picture, bit for bit, as one conversion of the whole.
class ConversionStripes {
public:
    /// With that many threads beside the caller, started on the first conversion.
    explicit ConversionStripes(int helpers) : helper_count_(helpers) {}
    ~ConversionStripes();
    ConversionStripes(const ConversionStripes&) = delete;
    ConversionStripes& operator=(const ConversionStripes&) = delete;

    /// Whether a frame of that format and size is converted in stripes: 4:2:0 video of an even height, tall enough
    /// for several stripes.
    static bool suits(const AVFrame& frame);
    /// Writes the frame into `rows`, `stride` bytes apart, each with room for the scaler's whole blocks after it.
    /// False where the scaler fails.
    bool convert(const AVFrame& frame, uint8_t* rows, int stride);

private:
    struct Stripe {
        SwsContext* context = nullptr;
        int first_row = 0;
        int rows = 0;
    };

    /// The scalers of the stripes of frames of that size and format, made anew when either changes.
    bool prepare(const AVFrame& frame);
    void free_stripes();
    /// What one conversion reads and writes, as each thread that takes part in it copies it when it joins.
    struct Round {
        const AVFrame* frame = nullptr;
        uint8_t* rows = nullptr;
        int stride = 0;
        uint32_t number = 0;
        std::size_t stripes = 0;
    };

    void start_helpers();
    void help();
    /// Converts stripes of the round until none is left to begin; the thread that finishes the last one tells the
    /// caller. A thread that joins late, after its round has ended, takes none, of that round or of a later one.
    void convert_stripes(const Round& round);
    bool convert_stripe(const Stripe& stripe, const Round& round) const;

    const int helper_count_;
    std::vector<Stripe> stripes_;
    int width_ = 0;
    int height_ = 0;
    ScalerInput input_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    Round round_; ///< the conversion under way or the last one; its number counts them
    bool quit_ = false;
    /// The round's number in the high half and the next stripe to begin in the low one, so that a stripe is taken
    /// only in the round that it belongs to.
    std::atomic<uint64_t> next_stripe_ = 0;
    std::atomic<std::size_t> stripes_done_ = 0;
    std::atomic<bool> failed_ = false;
    bool helpers_started_ = false;
    std::vector<std::thread> helpers_;
};

} // namespace av
