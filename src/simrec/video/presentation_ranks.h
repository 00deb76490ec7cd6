#pragma once

#include "simrec/video/h264_picture_order.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <numeric>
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
        /// Of its group, with a known order, but unranked: a picture not read near it may be shown before it or after.
        bool unsure = false;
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
        pending_.push_back({std::move(item), picture, lands, serial_++});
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
        unknown_recent_.clear();
        unknown_before_ = 0;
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
        int64_t serial = 0; ///< in decoding order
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
        int64_t spread = 0;
        return step && *step > 0 && !__builtin_mul_overflow(before, *step, &spread) && order - first_order_ == spread;
    }

    /// A picture whose order could not be read, decoded near one of a known order, may be shown before it or after
    /// it, so that the count of those below `order` may fall short by as many as `unknown`. Where the orders of the
    /// group run in even steps, the order tells the rank all the same: that many steps above the group's first. The
    /// step is the one that the groups before used, or a finer one that this group's orders tell (three at least
    /// where there is none);
    /// the steps are taken for even where no group before ran unevenly, and where the orders below this one leave no
    /// more gaps than there are pictures not read near it. Otherwise the rank is unsure.
    std::optional<int64_t> even_rank(int64_t order, int64_t before, int64_t unknown) const
    {
        if (uneven_seen_)
            return std::nullopt;
        std::vector<int64_t> known(recent_.begin(), recent_.end());
        for (const Pending& held : pending_) {
            if (held.picture && held.picture->restarts)
                break;
            if (held.picture && held.picture->order >= first_order_)
                known.push_back(held.picture->order);
        }
        known.push_back(order);
        // The step learnt so far may be a multiple of the group's, where the pictures given back of it were few.
        std::optional<int64_t> step = step_;
        std::ranges::sort(known);
        const auto [end, last] = std::ranges::unique(known);
        known.erase(end, last);
        for (std::size_t i = 1; known.size() >= (step_ ? 2 : 3) && i < known.size(); ++i)
            step = std::min(step.value_or(INT64_MAX), known[i] - known[i - 1]);
        if (!step || *step <= 0 || group_spread_ % *step != 0 ||
            std::ranges::any_of(known, [&](int64_t other) { return (other - first_order_) % *step != 0; }))
            return std::nullopt;
        const int64_t even = (order - first_order_) / *step;
        if (even < before || even - before > unknown)
            return std::nullopt;
        return even;
    }

    /// At the end of a group: whether its orders ran in even steps, none missing but those not read.
    void judge_group()
    {
        if (!in_group_ || !step_ || *step_ <= 0 || given_ < 2)
            return;
        const bool even =
            group_spread_ % *step_ == 0 && (group_highest_ - first_order_) / *step_ + 1 == given_ + unknown_given_;
        uneven_seen_ = uneven_seen_ || !even;
    }

    template <typename Take>
    void release(Take take, bool end_lost = false)
    {
        Pending front = std::move(pending_.front());
        pending_.pop_front();
        std::optional<int64_t> leading;
        if (front.picture && (front.picture->restarts || front.lands)) {
            judge_group();
            in_group_ = true;
            given_ = 0;
            unknown_given_ = 0;
            first_order_ = front.picture->order;
            group_highest_ = first_order_;
            group_spread_ = 0;
            recent_.clear();
            unknown_recent_.clear();
            unknown_before_ = 0;
            if (front.lands) {
                leading = 0;
                for (const Pending& later : pending_) {
                    if (later.picture && later.picture->restarts)
                        break;
                    *leading += later.picture && later.picture->order < first_order_;
                }
            }
        }
        // Pictures not read that were decoded a window or more before this one are shown before it.
        while (!unknown_recent_.empty() && front.serial - unknown_recent_.front() >= int64_t(window_)) {
            unknown_recent_.pop_front();
            ++unknown_before_;
        }
        std::optional<int64_t> rank;
        bool unsure = false;
        if (front.picture && in_group_ && front.picture->order >= first_order_) {
            const int64_t order = front.picture->order;
            // Those given back before that are shown after it lie among the last few; those held that are shown
            // before it belong to its group up to the next restart.
            int64_t before = given_ - std::ranges::count_if(recent_, [&](int64_t other) { return other > order; });
            int64_t unknown = int64_t(unknown_recent_.size());
            for (const Pending& later : pending_) {
                if (later.picture && later.picture->restarts)
                    break;
                before += later.picture && later.picture->order < order && later.picture->order >= first_order_;
                unknown += !later.picture;
            }
            if (order == first_order_ && given_ == 0)
                rank = 0;
            else if (front.picture->decoding_order)
                rank = given_ + unknown_given_;
            else if (end_lost ? runs_evenly(order, before + unknown_before_) : unknown == 0)
                rank = before + unknown_before_;
            else if (!end_lost)
                unsure = !(rank = even_rank(order, before + unknown_before_, unknown));
            for (const int64_t other : recent_) {
                if (!end_lost && other != order && (!step_ || std::abs(other - order) < *step_))
                    step_ = std::abs(other - order);
            }
            recent_.push_back(order);
            if (recent_.size() > window_)
                recent_.pop_front();
            ++given_;
            group_highest_ = std::max(group_highest_, order);
            group_spread_ = std::gcd(group_spread_, order - first_order_);
        }
        if (!front.picture && in_group_) {
            ++unknown_given_;
            unknown_recent_.push_back(front.serial);
        }
        const bool leads = front.picture && in_group_ && front.picture->order < first_order_;
        take(Ranked{std::move(front.item), front.picture, rank, leading, leads, unsure});
    }

    const std::size_t window_;
    std::deque<Pending> pending_;
    std::deque<int64_t> recent_; ///< the orders of the last pictures of the group given back
    int64_t given_ = 0;          ///< pictures of the group given back with their order
    int64_t unknown_given_ = 0;  ///< pictures of the group given back whose order could not be read
    /// The smallest difference between the orders of two pictures of one group, of those whose ranks were sure.
    std::optional<int64_t> step_;
    int64_t first_order_ = 0;   ///< of the picture that began the group
    int64_t group_highest_ = 0; ///< the highest order of the group given back
    int64_t group_spread_ = 0;  ///< the greatest divisor of the group's orders less its first
    /// Of the group's pictures not read: the serials of those given back a window or less ago, and the count of those
    /// before.
    std::deque<int64_t> unknown_recent_;
    int64_t unknown_before_ = 0;
    bool uneven_seen_ = false; ///< a group before ran in uneven steps
    int64_t serial_ = 0;
    bool in_group_ = false;
    bool land_ = false; ///< the next picture with a known order begins a group
};
