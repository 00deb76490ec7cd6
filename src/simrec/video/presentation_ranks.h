#pragma once

#include "simrec/video/h264_picture_order.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

/// Places H.264 pictures, which come in decoding order, among the pictures shown of their group: a group begins with
/// a picture that restarts the picture order (an IDR picture, or one that forgets every reference), and no picture of
/// a group is shown before one of the group before. A picture's rank in its group is the number of pictures of the
/// group with a lower picture order count.
///
/// Pictures shown earlier may come later in decoding order, so each one is held until `window` pictures after it are
/// known or its group has ended: more pictures in a row than an encoder puts between two references in either order
/// (16 at most, the size of a decoder's picture buffer). Only the orders of the last `window` pictures given back of a
/// group are kept, so a group may be of any length.
///
/// `Item` travels with each picture, as the packet that holds it does.
template <typename Item>
class ZelPresentationRanks {
public:
    using Picture = ZelH264PictureOrder::Picture;

    struct Ranked {
        Item item;
        std::optional<Picture> picture;
        /// From 0, among the pictures shown of its group; empty for a picture whose order is unknown, and for one
        /// before the first group begins.
        std::optional<int64_t> rank;
        /// For the picture that a group begins with after `land_on_next`: how many of those held after it are shown
        /// before it. They belong to the group before and get no rank.
        std::optional<int64_t> leading;
        bool leads = false; ///< one of those: it belongs to the group before
    };

    explicit ZelPresentationRanks(std::size_t window) : window_(std::max<std::size_t>(window, 1)) {}

    /// The next access unit in decoding order, with the reader's answer for it. Calls `take` with each picture whose
    /// rank is known now, in decoding order.
    template <typename Take>
    void add(Item item, std::optional<Picture> picture, Take take)
    {
        // The group before has ended: every picture of it is known.
        if (picture && picture->restarts)
            release_all(false, take);
        const bool lands = picture && std::exchange(land_, false) && !picture->restarts;
        pending_.push_back({std::move(item), picture, lands});
        while (pending_.size() > window_)
            release(take);
    }

    /// The stream ends: the pictures held are given back. Where it may have lost pictures at its end, as a file cut
    /// short does, one cut off could have been shown before those held: a picture held gets a rank only where the
    /// orders of its group run from the group's first up to its own in even steps, so that none is missing below it:
    /// where its rank is as many steps as its order lies above the first. The step is the smallest between two orders
    /// of one group among the pictures placed for sure, or else among those known of the group, three at least.
    template <typename Take>
    void finish(bool end_lost, Take take)
    {
        release_all(end_lost, take);
    }

    /// Forgets everything, as after a seek: ranks are known again from the next group on.
    void clear()
    {
        pending_.clear();
        recent_.clear();
        given_ = 0;
        unknown_given_ = 0;
        in_group_ = false;
        land_ = false;
    }

    /// After `clear`: the next picture whose order is known begins a group even where it does not restart the order,
    /// as a key frame of an open group that a seek lands on does. The pictures held after it and shown before it,
    /// which refer to the group before, get no rank, nor count for the others.
    void land_on_next() { land_ = true; }

    bool empty() const { return pending_.empty(); }

private:
    struct Pending {
        Item item;
        std::optional<Picture> picture;
        bool lands = false; ///< begins a group without restarting the order
    };

    template <typename Take>
    void release_all(bool end_lost, Take take)
    {
        while (!pending_.empty())
            release(take, end_lost);
    }

    /// No order of the group is missing below `order`, which has `before` orders of the group below it.
    bool runs_evenly(int64_t order, int64_t before) const
    {
        if (order == first_order_)
            return before == 0;
        std::optional<int64_t> step = step_;
        if (!step) {
            // Without a step seen in pictures whose ranks were sure, three orders at least tell it.
            std::vector<int64_t> known(recent_.begin(), recent_.end());
            for (const Pending& held : pending_) {
                if (held.picture)
                    known.push_back(held.picture->order);
            }
            known.push_back(order);
            std::ranges::sort(known);
            const auto [end, last] = std::ranges::unique(known);
            known.erase(end, last);
            for (std::size_t i = 1; known.size() >= 3 && i < known.size(); ++i)
                step = std::min(step.value_or(INT64_MAX), known[i] - known[i - 1]);
        }
        return step && *step > 0 && order - first_order_ == before * *step;
    }

    /// A picture whose order could not be read may be shown before one of a known order, or after it, so that the
    /// count of those below `order` may fall short by as many. Where the orders of the group run in even steps, the
    /// order tells the rank all the same: that many steps above the group's first, where up to `unknown` are missing
    /// below it.
    std::optional<int64_t> even_rank(int64_t order, int64_t before, int64_t unknown) const
    {
        if (unknown == 0 || !step_ || *step_ <= 0 || (order - first_order_) % *step_ != 0)
            return std::nullopt;
        const int64_t even = (order - first_order_) / *step_;
        if (even < before || even - before > unknown)
            return std::nullopt;
        return even;
    }

    template <typename Take>
    void release(Take take, bool end_lost = false)
    {
        Pending front = std::move(pending_.front());
        pending_.pop_front();
        std::optional<int64_t> leading;
        if (front.picture && (front.picture->restarts || front.lands)) {
            in_group_ = true;
            given_ = 0;
            unknown_given_ = 0;
            first_order_ = front.picture->order;
            recent_.clear();
            if (front.lands) {
                leading = 0;
                for (const Pending& later : pending_) {
                    if (later.picture && later.picture->restarts)
                        break;
                    *leading += later.picture && later.picture->order < first_order_;
                }
            }
        }
        std::optional<int64_t> rank;
        if (front.picture && in_group_ && front.picture->order >= first_order_) {
            const int64_t order = front.picture->order;
            // Those given back before that are shown after it lie among the last few; those held that are shown
            // before it belong to its group up to the next restart.
            int64_t before = given_ - std::ranges::count_if(recent_, [&](int64_t other) { return other > order; });
            int64_t unknown = unknown_given_;
            for (const Pending& later : pending_) {
                if (later.picture && later.picture->restarts)
                    break;
                before += later.picture && later.picture->order < order && later.picture->order >= first_order_;
                unknown += !later.picture;
            }
            if (!end_lost)
                rank = std::max(before, even_rank(order, before, unknown).value_or(before));
            else if (runs_evenly(order, before))
                rank = before;
            for (const int64_t other : recent_) {
                if (!end_lost && other != order && (!step_ || std::abs(other - order) < *step_))
                    step_ = std::abs(other - order);
            }
            recent_.push_back(order);
            if (recent_.size() > window_)
                recent_.pop_front();
            ++given_;
        }
        unknown_given_ += !front.picture && in_group_;
        const bool leads = front.picture && in_group_ && front.picture->order < first_order_;
        take(Ranked{std::move(front.item), front.picture, rank, leading, leads});
    }

    const std::size_t window_;
    std::deque<Pending> pending_;
    std::deque<int64_t> recent_; ///< the orders of the last pictures of the group given back
    int64_t given_ = 0;          ///< pictures of the group given back with their order
    int64_t unknown_given_ = 0;  ///< pictures of the group given back whose order could not be read
    /// The smallest difference between the orders of two pictures of one group, of those whose ranks were sure.
    std::optional<int64_t> step_;
    int64_t first_order_ = 0; ///< of the picture that began the group
    bool in_group_ = false;
    bool land_ = false; ///< the next picture with a known order begins a group
};
