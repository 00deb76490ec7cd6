#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

/// Reads where the pictures of an H.264 stream are shown: the picture order count of each access unit, from the
/// sequence and picture parameter sets and the slice headers, carried across access units in decoding order.
///
/// Units are framed as `ZelH264Units` frames them: with an avcC record as the configuration, each unit has its length
/// before it, and the record's own parameter sets are read; otherwise start codes lie between the units, and any
/// parameter sets in the configuration are read likewise.
///
/// Every read is checked against the end of its unit. What cannot be read, because it is damaged, refers to a
/// parameter set not seen, or lies beyond what is handled here, gives no answer; the pictures before and after it
/// are read as if it were missing. Not handled, and so no answer: pictures before the first IDR one (and after
/// `restart`), the redundant copies of a picture, and the extensions for scalable and multi-view streams, whose units
/// are passed over. Where gaps in `frame_num` are allowed, the frames that a decoder infers for them are not; this
/// changes no picture order count, as they have none, and the next one counts from the last picture received.
///
/// No order answered lies further from 0 than `largest_order`, far beyond any encoder's, which counts 2 a frame from
/// each IDR picture; an order beyond it, as a crafted or damaged header of order type 1 can make, gives no answer.
/// So the difference of any two orders, and the sum of a few, stays far inside 64 bits.
class ZelH264PictureOrder {
public:
    static constexpr int64_t largest_order = int64_t(1) << 48;

    struct Picture {
        bool idr = false; ///< decoded from nothing before it
        /// An IDR picture, or one whose marking of references forgets them all (memory_management_control_operation
        /// 5): its order is 0, and the order of those after counts from it.
        bool restarts = false;
        bool referenced = false; ///< `nal_ref_idc` is not 0: another picture may refer to it
        bool field = false;      ///< of fields, not a frame: a single field, or both of a pair in one unit
        /// Its sequence's orders follow the decoding order (`pic_order_cnt_type` 2): no picture is shown before one
        /// decoded before it.
        bool decoding_order = false;
        bool bidirectional = false; ///< of B slices: it may refer to a picture shown after it
        /// Its `frame_num` does not follow that of the last reference picture read, nor repeats it as a second field
        /// may, in a sequence that allows no gaps in it: a reference picture between them was lost.
        bool frame_num_jumps = false;
        int64_t order = 0; ///< its picture order count; for a pair of fields in one unit, the lower one
    };

    explicit ZelH264PictureOrder(std::span<const uint8_t> configuration);
    ~ZelH264PictureOrder();
    ZelH264PictureOrder(ZelH264PictureOrder&&) noexcept;
    ZelH264PictureOrder& operator=(ZelH264PictureOrder&&) noexcept;

    /// Reads the next access unit in decoding order: its parameter sets are kept, and its picture is answered. Empty
    /// for a unit without a picture and for one whose order is unknown.
    std::optional<Picture> read(std::span<const uint8_t> access_unit);
    /// Forgets the pictures read before, as after a seek: the order is known again from the next IDR picture on. The
    /// parameter sets are kept. Where `relative`, it is known from the next picture on, counted from an origin of its
    /// own until an IDR picture comes: the orders of those pictures stand right against one another only.
    void restart(bool relative = false);
    /// Forgets the pictures read before, as `restart` does, and takes the next picture, where its `frame_num` is the
    /// one that follows an IDR picture's, for the first after an IDR picture of order 0 that was lost right before it,
    /// as where a recording lost its first picture whole: the orders count on from that one. Where it is not, the order
    /// is known again from the next IDR picture on.
    void restart_after_lost_idr();
    /// For the last picture read, one that neither is an IDR picture nor restarts the order: the order that it would
    /// have, were an IDR picture of order 0 lost right before it, as where a recording lost that picture. Empty where
    /// it would not lie above 0 so. `assume_lost_restart` then counts the pictures after it so.
    std::optional<int64_t> afresh_order() const { return order_of(afresh_); }
    /// For the last picture read, one whose marking of references restarts the order but is no IDR picture: the order
    /// that it would have without that marking. `chained_order` and `assume_lost_restart` count on from it likewise.
    std::optional<int64_t> unreset_order() const { return order_of(afresh_); }
    /// For the last picture read, where the one before had an `afresh_order`: its order counted on from that one's.
    std::optional<int64_t> chained_order() const { return order_of(chained_); }
    /// Counts the pictures after the last one as though an IDR picture had been lost right before the one before it,
    /// the last one's order being its `chained_order`.
    void assume_lost_restart();
    /// For the last picture read: its order counted on from the pictures before the one before it, as though that
    /// one's header had been damaged so that what its order carries on to the next is wrong. Empty where it would lie
    /// at or before the picture that restarted the order. `assume_damaged_before` then counts the pictures after it
    /// so.
    std::optional<int64_t> skipped_order() const { return order_of(skipped_); }
    void assume_damaged_before();

private:
    struct SequenceSet;
    struct PictureSet;
    struct Slice;

    void read_unit(std::span<const uint8_t> unit, std::optional<Picture>& answer, std::optional<Slice>& last);
    void read_sequence_set(std::span<const uint8_t> payload);
    void read_picture_set(std::span<const uint8_t> payload);
    std::optional<Slice> read_slice(std::span<const uint8_t> payload, int ref_idc, int type) const;
    /// The order of a picture whose first slice this is, and the bookkeeping for the ones after it.
    std::optional<int64_t> place(const Slice& slice);
    /// Whether the `frame_num` of a picture whose first slice this is jumps past the last reference picture's; keeps
    /// its own where it is a reference picture.
    bool jumps_frame_num(const Slice& slice);
    /// The order that the slice's header tells, counted on from the pictures before, whether it is likely or not.
    std::optional<int64_t> count_order(const Slice& slice);

    int length_size_ = 0; ///< bytes of each unit's length; 0 for start codes
    std::array<std::unique_ptr<SequenceSet>, 32> sequence_sets_;
    std::array<std::unique_ptr<PictureSet>, 256> picture_sets_;

    /// What the next picture's order counts from.
    struct Previous {
        bool known = false;
        int64_t order_msb = 0;        ///< of the last reference picture, for order type 0
        int64_t order_lsb = 0;        ///< likewise
        int64_t frame_num_offset = 0; ///< of the last picture, for order types 1 and 2
        int64_t frame_num = 0;        ///< likewise
        /// Of the last picture that restarted the order; unknown after a `restart` that counts from an origin of
        /// its own.
        int64_t restart_order = std::numeric_limits<int64_t>::min();
    } previous_;
    bool relative_ = false;       ///< the next picture is taken for the origin of the orders, as `restart` was told
    bool after_lost_idr_ = false; ///< the next picture may be the first after a lost IDR picture
    /// The `frame_num` of the last reference picture read, as the next one counts on from it; unknown after a
    /// `restart`.
    std::optional<int64_t> reference_frame_num_;
    /// The last picture's order counted another way, and what the pictures after it count from where it is taken.
    struct OtherCount {
        int64_t order = 0;
        Previous previous;
    };
    static std::optional<int64_t> order_of(const std::optional<OtherCount>& other)
    {
        return other ? std::optional(other->order) : std::nullopt;
    }
    /// The slice's order counted on from `from`, where it lies above `above`; what the reader counts from is kept.
    std::optional<OtherCount> count_from(const Previous& from, const Slice& slice, int64_t above);
    void forget_other_counts();
    std::optional<OtherCount> afresh_;    ///< `afresh_order`, or `unreset_order` for a picture that restarts the order
    std::optional<OtherCount> chained_;   ///< `chained_order`
    std::optional<OtherCount> skipped_;   ///< `skipped_order`
    std::optional<Previous> chain_;       ///< while a picture is read: what the one before counts from after `afresh_`
    std::optional<Previous> last_before_; ///< what the last picture read counted from
    std::optional<Previous> skip_chain_;  ///< while a picture is read: what the one before counted from
};
