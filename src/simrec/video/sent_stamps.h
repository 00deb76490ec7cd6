#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

/// Tells where a frame placed by its own presentation stamp ends from the stamps of the packets already sent to the
/// decoder, so that a seek need not decode the frame after the one it lands in to find that out.
///
/// A packet's presentation stamp never lies below its decoding stamp, and the decoding stamps rise from packet to
/// packet: no packet still to come can be shown before the last decoding stamp sent. The frame ends at the smallest
/// presentation stamp sent after its own, once that lies at or below the last decoding stamp sent. Packets that break
/// either rule, lack a stamp, repeat a presentation stamp kept or leap further than `longest_step` make the end unknown
/// until the next restart, as do stamps that fell out of the recent ones kept while they lay after the frame's.
class ZelSentStamps {
public:
    /// Forgets the packets sent, as when the decoder begins anew after a seek. `longest_step`, in the stream's units,
    /// is the most that a packet's presentation stamp may lie after its decoding stamp, or its decoding stamp after
    /// the one before.
    void restart(uint64_t longest_step);
    void sent(int64_t pts, int64_t dts);
    /// The presentation stamp at which the frame shown from `pts` ends, where the packets sent tell it.
    std::optional<int64_t> end_after(int64_t pts) const;

private:
    /// More than the frames that a decoder running frame threads holds, with those that reordering holds besides.
    static constexpr std::size_t kept = 64;

    std::array<int64_t, kept> recent_{};
    std::size_t count_ = 0;
    int64_t forgotten_last_ = INT64_MIN; ///< the largest presentation stamp no longer kept
    int64_t last_dts_ = INT64_MIN;
    uint64_t longest_step_ = 0;
    bool broken_ = true; ///< nothing is known before the first restart
};
