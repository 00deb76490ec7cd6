/*
 * Converts a 4:2:0 picture to BGRA in bands of rows, with one single-threaded swscale context for
 * each band, and builds such contexts for other sizes and formats too. A conversion first makes
 * the contexts match the frame, then publishes a numbered round under the mutex and wakes the
 * helper threads. The caller and the helpers run the same loop, taking stripe indexes from one
 * atomic word until none is left. The caller returns only when every stripe of its round is
 * counted as done, so the next call can rebuild the contexts while no thread uses them.
 */
#include "simrec/video/conversion_stripes.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <algorithm>
#include <array>
#include <system_error>
#include <utility>

namespace av {

namespace {

/// The shortest stripe worth a thread, and the most stripes of a picture: a stripe of a 1920 × 1080 picture is
/// converted in well under a tenth of a millisecond, so that the caller waits for little when the last ones are under
/// way.
constexpr int shortest_stripe = 64;
constexpr int most_stripes = 16;

} // namespace

ScalerInput scaler_samples(int format, AVColorRange range)
{
    constexpr std::array full_range_formats{
        std::pair{AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_YUV420P}, std::pair{AV_PIX_FMT_YUVJ422P, AV_PIX_FMT_YUV422P},
        std::pair{AV_PIX_FMT_YUVJ444P, AV_PIX_FMT_YUV444P}, std::pair{AV_PIX_FMT_YUVJ440P, AV_PIX_FMT_YUV440P},
        std::pair{AV_PIX_FMT_YUVJ411P, AV_PIX_FMT_YUV411P},
    };
    for (const auto& [full, plain] : full_range_formats) {
        if (format == full)
            return {plain, true};
    }
    // A range left unspecified counts as the narrower one; a YUVJ format has already returned
    // above as full range, whatever the range passed with it.
    return {format, range == AVCOL_RANGE_JPEG};
}

ScalerInput scaler_input(const AVFrame& frame)
{
    return scaler_samples(frame.format, frame.color_range);
}

SwsContext* make_scaler(int width, int height, ScalerInput input, ScalerInput output, int threads)
{
    SwsContext* context = sws_alloc_context();
    if (!context)
        return nullptr;
    // The options must be in place before sws_init_context, which sets the conversion up from
    // them. The chain stops at the first one refused, and the context is then freed.
    const bool set =
        av_opt_set_int(context, "srcw", width, 0) >= 0 && av_opt_set_int(context, "srch", height, 0) >= 0 &&
        av_opt_set_int(context, "src_format", input.format, 0) >= 0 &&
        av_opt_set_int(context, "src_range", input.full_range ? 1 : 0, 0) >= 0 &&
        av_opt_set_int(context, "dstw", width, 0) >= 0 && av_opt_set_int(context, "dsth", height, 0) >= 0 &&
        av_opt_set_int(context, "dst_format", output.format, 0) >= 0 &&
        av_opt_set_int(context, "dst_range", output.full_range ? 1 : 0, 0) >= 0 &&
        av_opt_set_int(context, "sws_flags", SWS_BILINEAR, 0) >= 0 &&
        av_opt_set_int(context, "threads", threads, 0) >= 0;
    if (!set || sws_init_context(context, nullptr, nullptr) < 0) {
        sws_freeContext(context);
        return nullptr;
    }
    return context;
}

SwsContext* make_bgra_scaler(int width, int height, ScalerInput input, int threads)
{
    return make_scaler(width, height, input, {AV_PIX_FMT_BGRA, false}, threads);
}

ConversionStripes::~ConversionStripes()
{
    {
        // With the flag set under the mutex, no helper can check it and then fall asleep past the
        // notification. The joins come before the scalers that the helpers use are freed.
        const std::scoped_lock lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    for (std::thread& helper : helpers_)
        helper.join();
    free_stripes();
}

bool ConversionStripes::suits(const AVFrame& frame)
{
    // The scaler converts 4:2:0 video of an even height two rows at a time from one row of each chroma plane, with
    // nothing taken from the rows beside: stripes of an even number of rows convert alike.
    const bool four_two_zero = frame.format == AV_PIX_FMT_YUV420P || frame.format == AV_PIX_FMT_YUVJ420P;
    return four_two_zero && frame.width > 0 && frame.height % 2 == 0 && frame.height >= 2 * shortest_stripe;
}

bool ConversionStripes::prepare(const AVFrame& frame)
{
    const ScalerInput input = scaler_input(frame);
    if (!stripes_.empty() && frame.width == width_ && frame.height == height_ && input == input_)
        return true;
    free_stripes();
    const int count = std::clamp(frame.height / shortest_stripe, 1, most_stripes);
    // Rounded up to an even number, so that each stripe starts on a whole chroma row. For 1080
    // rows the count is 16 and this gives 68: fifteen stripes of 68 rows and a last one of 60.
    const int rows = ((frame.height + count - 1) / count + 1) & ~1;
    for (int first = 0; first < frame.height; first += rows) {
        const int stripe_rows = std::min(rows, frame.height - first);
        SwsContext* context = make_bgra_scaler(frame.width, stripe_rows, input, 1);
        if (!context) {
            // A partial set must not stay, as the check above takes any stripes present for a
            // complete set.
            free_stripes();
            return false;
        }
        stripes_.push_back({context, first, stripe_rows});
    }
    width_ = frame.width;
    height_ = frame.height;
    input_ = input;
    return true;
}

void ConversionStripes::free_stripes()
{
    for (const Stripe& stripe : stripes_)
        sws_freeContext(stripe.context);
    stripes_.clear();
    input_ = {};
}

void ConversionStripes::start_helpers()
{
    if (helpers_started_)
        return;
    // Set before the threads are made, so that a failure is not tried again on each conversion;
    // the helpers made until then stay in use.
    helpers_started_ = true;
    try {
        for (int helper = 0; helper < helper_count_; ++helper)
            helpers_.emplace_back([this] { help(); });
    } catch (const std::system_error&) {
        // Where the system gives fewer threads, the caller converts the stripes that no helper takes.
    }
}

void ConversionStripes::help()
{
    // Rounds count from 1, so a helper that first runs after a round was published still joins it.
    // One that slept through several rounds sees only the latest.
    uint32_t seen = 0;
    for (;;) {
        Round round;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return quit_ || round_.number != seen; });
            if (quit_)
                return;
            round = round_;
            seen = round.number;
        }
        convert_stripes(round);
    }
}

bool ConversionStripes::convert(const AVFrame& frame, uint8_t* rows, int stride)
{
    if (!prepare(frame))
        return false;
    start_helpers();
    Round round;
    {
        const std::scoped_lock lock(mutex_);
        round_ = {&frame, rows, stride, round_.number + 1, stripes_.size()};
        round = round_;
        failed_ = false;
        stripes_done_ = 0;
        // Round 3 starts at 3 << 32, and its sixth stripe is taken at (3 << 32) + 5. A thread
        // still holding round 2 finds another number here and leaves without touching the stripes.
        next_stripe_ = uint64_t(round.number) << 32;
    }
    wake_.notify_all();
    convert_stripes(round);
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return stripes_done_ == round.stripes; });
    return !failed_;
}

void ConversionStripes::convert_stripes(const Round& round)
{
    for (;;) {
        uint64_t next = next_stripe_.load();
        do {
            // Checked again after each failed exchange, which reloads the word: another thread may
            // have taken the last stripe meanwhile.
            if (next >> 32 != round.number || (next & 0xffffffff) >= round.stripes)
                return;
        } while (!next_stripe_.compare_exchange_weak(next, next + 1));
        // The caller waits for this stripe, so that the stripes and the round's frame stay as they are meanwhile.
        if (!convert_stripe(stripes_[next & 0xffffffff], round))
            failed_ = true;
        // Counted after a failure is noted, so that the caller sees it once the count is full.
        // Taking the mutex before notifying keeps the wake-up from falling between the caller's
        // check and its sleep.
        if (stripes_done_.fetch_add(1) + 1 == round.stripes) {
            const std::scoped_lock lock(mutex_);
            finished_.notify_all();
        }
    }
}

bool ConversionStripes::convert_stripe(const Stripe& stripe, const Round& round) const
{
    const AVFrame& frame = *round.frame;
    // Chroma planes have half the rows: a stripe from row 68 starts at their row 34.
    const uint8_t* const source[4] = {
        frame.data[0] + std::ptrdiff_t(stripe.first_row) * frame.linesize[0],
        frame.data[1] + std::ptrdiff_t(stripe.first_row / 2) * frame.linesize[1],
        frame.data[2] + std::ptrdiff_t(stripe.first_row / 2) * frame.linesize[2],
        nullptr,
    };
    const int source_strides[4] = {frame.linesize[0], frame.linesize[1], frame.linesize[2], 0};
    uint8_t* const target[4] = {round.rows + std::ptrdiff_t(stripe.first_row) * round.stride, nullptr, nullptr,
                                nullptr};
    const int target_strides[4] = {round.stride, 0, 0, 0};
    // The scaler was made for the stripe alone, so its slice starts at row 0 and the plane
    // pointers carry the offset. Fewer rows written than the stripe has count as a failure.
    return sws_scale(stripe.context, source, source_strides, 0, stripe.rows, target, target_strides) == stripe.rows;
}

} // namespace av
