/*
 * Works out where each H.264 picture stands in display order from parameter sets and slice headers
 * alone, without decoding. The constructor takes the stream's parameter sets. Each later access
 * unit is split into units, whose slice headers are parsed against those sets and turned into an
 * order by count_order. The order counts on from the pictures before, so access units must be
 * given in decoding order, and a restart is needed after a jump. Beside the main count, place
 * keeps up to three other counts that start from different assumptions, and the assume_ methods
 * can put two of them in its place.
 */
#include "simrec/video/h264_picture_order.h"

#include "simrec/video/nal_units.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// Unit types read here.
constexpr int slice_type_non_idr = 1;
// Only partition A of a partitioned slice carries the slice header, so the other partitions are
// passed over.
constexpr int slice_type_partition_a = 2;
constexpr int slice_type_idr = 5;
constexpr int sequence_set_type = 7;
constexpr int picture_set_type = 8;

// Slice types, modulo 5.
constexpr int slice_p = 0;
constexpr int slice_b = 1;
constexpr int slice_i = 2;
constexpr int slice_sp = 3;
constexpr int slice_si = 4;

constexpr int max_reference_indices = 32;
// The same limit bounds the loop over marking operations in read_slice.
constexpr int max_list_changes = 100; ///< more changes of a reference list than a picture has references is damage

/// Reads the bits of a unit's payload, passing over the emulation-prevention bytes (a 3 after two zeros) as it
/// goes. A read beyond the end gives zeros and marks the reader failed, so that a caller checks once at the end.
class BitReader {
public:
    explicit BitReader(std::span<const uint8_t> payload) : data_(payload) {}

    bool ok() const { return ok_; }
    void fail() { ok_ = false; }

    // Most significant bit first. After a failure the missing bits read as zeros, so a value means
    // nothing until ok() is checked.
    uint32_t bits(int count)
    {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i)
            value = value << 1 | bit();
        return value;
    }
    bool flag() { return bit() != 0; }

    /// An unsigned Exp-Golomb code; codes of more than 32 bits are damage.
    uint32_t ue()
    {
        // Counts the zeros before the first 1, which the loop itself consumes, then reads as many
        // bits again. For 00101 there are two zeros and the rest is 01, giving 3 + 1 = 4. More
        // than 31 zeros fail the reader, so the sum fits 32 bits.
        int zeros = 0;
        while (ok_ && bit() == 0) {
            if (++zeros > 31) {
                ok_ = false;
                return 0;
            }
        }
        if (!ok_)
            return 0;
        return uint32_t((uint64_t(1) << zeros) - 1 + bits(zeros));
    }
    /// A signed Exp-Golomb code.
    int64_t se()
    {
        // Odd codes are positive and even ones negative: 1, 2, 3 and 4 give 1, -1, 2 and -2. The
        // 64-bit type keeps code + 1 from wrapping.
        const uint64_t code = ue();
        return code & 1 ? int64_t((code + 1) / 2) : -int64_t(code / 2);
    }
    /// An unsigned code that must not exceed `limit`.
    uint32_t ue(uint32_t limit)
    {
        // A failed read gives 0, which lies within any limit, so the result stays in range as an
        // index even before ok() is checked.
        const uint32_t value = ue();
        if (value > limit)
            ok_ = false;
        return ok_ ? value : 0;
    }

private:
    uint32_t bit()
    {
        if (left_ == 0) {
            if (at_ >= data_.size()) {
                ok_ = false;
                return 0;
            }
            uint8_t byte = data_[at_++];
            // The 3 is dropped and the byte after it is loaded instead. The count of zeros starts
            // again at the dropped byte, so 0 0 3 0 0 3 1 reads as 0 0 0 0 1.
            if (byte == 3 && zeros_ >= 2) {
                zeros_ = 0;
                if (at_ >= data_.size()) {
                    ok_ = false;
                    return 0;
                }
                byte = data_[at_++];
            }
            zeros_ = byte == 0 ? zeros_ + 1 : 0;
            byte_ = byte;
            left_ = 8;
        }
        --left_;
        return (byte_ >> left_) & 1;
    }

    std::span<const uint8_t> data_;
    std::size_t at_ = 0;
    int zeros_ = 0;
    uint8_t byte_ = 0;
    int left_ = 0;
    bool ok_ = true;
};

// The profiles whose sequence sets carry the chroma format, the bit depths and the scaling
// matrices. Were one missing here, those bits would be read as the fields that follow them.
bool high_profile(uint32_t profile)
{
    switch (profile) {
    case 100:
    case 110:
    case 122:
    case 244:
    case 44:
    case 83:
    case 86:
    case 118:
    case 128:
    case 138:
    case 139:
    case 134:
    case 135: return true;
    default: return false;
    }
}

void skip_scaling_list(BitReader& reader, int size)
{
    // Each entry is coded as a difference from the last. Once next becomes 0 the rest of the list
    // is not coded and no more bits may be taken: a first difference of -8 gives (8 - 8 + 256) %
    // 256 = 0 and ends the reading at once.
    int64_t last = 8;
    int64_t next = 8;
    for (int j = 0; j < size && reader.ok(); ++j) {
        if (next != 0) {
            const int64_t delta = reader.se();
            if (delta < -128 || delta > 127)
                return reader.fail();
            next = (last + delta + 256) % 256;
        }
        last = next == 0 ? last : next;
    }
}

// Gives false where the sum overflows, as values from a damaged header may make it.
bool add(int64_t a, int64_t b, int64_t& sum)
{
    return !__builtin_add_overflow(a, b, &sum);
}

} // namespace

struct ZelH264PictureOrder::SequenceSet {
    // 0 for monochrome and for separately coded planes. Slices then carry no chroma weights, which
    // read_slice must know to stay in step with the bits.
    int chroma_array_type = 1;
    bool separate_colour_planes = false;
    bool frame_mbs_only = true;
    int log2_max_frame_num = 4;
    bool frame_num_gaps_allowed = false;
    int order_type = 0;
    int log2_max_order_lsb = 4;
    bool delta_order_always_zero = false;
    int64_t offset_for_non_ref_pic = 0;
    int64_t offset_for_top_to_bottom_field = 0;
    std::vector<int64_t> offsets_for_ref_frame; ///< of one cycle, summed: entry i holds the first i + 1
};

struct ZelH264PictureOrder::PictureSet {
    int sequence_set = 0;
    bool bottom_field_order_present = false;
    bool redundant_pic_cnt_present = false;
    bool weighted_pred = false;
    int weighted_bipred_idc = 0;
    // Held as a count of references, one more than the coded value, as read_slice loops over it.
    int ref_idx_l0_default = 1;
    int ref_idx_l1_default = 1;
};

/// What the order of a picture is read from, out of its first slice's header.
struct ZelH264PictureOrder::Slice {
    // Borrowed from the stored set, so it must not be followed once another set of that id has
    // replaced it.
    const SequenceSet* sequence = nullptr;
    int picture_set = 0;
    int ref_idc = 0;
    bool idr = false;
    uint32_t idr_pic_id = 0;
    int64_t frame_num = 0;
    bool field = false;
    bool bottom_field = false;
    int64_t order_lsb = 0;
    int64_t delta_order_bottom = 0;
    std::array<int64_t, 2> delta_order{};
    bool resets_memory = false; ///< memory_management_control_operation 5
    bool bidirectional = false; ///< a B slice

    /// Slices of one picture agree on these; where they change, a new picture begins.
    bool same_picture(const Slice& other) const
    {
        // ref_idc is compared only for being zero or not, since slices of one picture may differ
        // in its other values. Fields that a slice does not carry keep their defaults and so
        // compare equal.
        return sequence == other.sequence && picture_set == other.picture_set &&
               (ref_idc == 0) == (other.ref_idc == 0) && idr == other.idr && idr_pic_id == other.idr_pic_id &&
               frame_num == other.frame_num && field == other.field && bottom_field == other.bottom_field &&
               order_lsb == other.order_lsb && delta_order_bottom == other.delta_order_bottom &&
               delta_order == other.delta_order;
    }
};

// The avcC record: version 1, profile, compatibility, level, six reserved bits and the length size less one, then the
// count of sequence parameter sets in its low five bits, each with a 16-bit length, then the picture parameter sets
// likewise with a count of eight bits.
ZelH264PictureOrder::ZelH264PictureOrder(std::span<const uint8_t> configuration)
{
    // read_unit needs somewhere to put an answer and the last slice. Here only the parameter sets
    // that it stores matter.
    std::optional<Picture> ignored;
    std::optional<Slice> last;
    // A stream with start codes begins with a zero byte, so a first byte of 1 tells the record
    // from it.
    if (configuration.size() >= 7 && configuration[0] == 1) {
        length_size_ = (configuration[4] & 0x03) + 1;
        std::size_t at = 5;
        // Gives false where a set would run past the end of the record. The place of the sets
        // after it is then unknown, so the picture sets are not tried.
        const auto sets = [&](int count) {
            for (int i = 0; i < count && at + 2 <= configuration.size(); ++i) {
                const std::size_t length = std::size_t(configuration[at]) << 8 | configuration[at + 1];
                at += 2;
                if (length > configuration.size() - at)
                    return false;
                read_unit(configuration.subspan(at, length), ignored, last);
                at += length;
            }
            return true;
        };
        // The count byte is passed over before the lambda runs, which shares `at` by reference and
        // so starts at the first set's length.
        if (sets(configuration[at++] & 0x1f) && at < configuration.size())
            sets(configuration[at++]);
        return;
    }
    zel_each_nal_unit(configuration, 0, [&](std::span<const uint8_t> unit) { read_unit(unit, ignored, last); });
}

// Defaulted here, where the nested types are complete, as destroying the sets behind their
// pointers requires.
ZelH264PictureOrder::~ZelH264PictureOrder() = default;
ZelH264PictureOrder::ZelH264PictureOrder(ZelH264PictureOrder&&) noexcept = default;
ZelH264PictureOrder& ZelH264PictureOrder::operator=(ZelH264PictureOrder&&) noexcept = default;

std::optional<ZelH264PictureOrder::Picture> ZelH264PictureOrder::read(std::span<const uint8_t> access_unit)
{
    std::optional<Picture> answer;
    std::optional<Slice> last;
    // The counts that the picture before left behind are carried over before forget_other_counts
    // drops them. last_before_ is emptied as well, so an access unit without a readable slice
    // breaks both chains instead of passing on stale ones.
    chain_.reset();
    if (afresh_)
        chain_ = afresh_->previous;
    skip_chain_ = std::exchange(last_before_, std::nullopt);
    forget_other_counts();
    if (!zel_each_nal_unit(access_unit, length_size_,
                           [&](std::span<const uint8_t> unit) { read_unit(unit, answer, last); }))
        return {};
    return answer;
}

// Forgets the count but keeps the parameter sets. Until an IDR picture comes, count_order then
// gives no order, unless `relative` lets it begin at whatever picture comes first.
void ZelH264PictureOrder::restart(bool relative)
{
    previous_ = {};
    reference_frame_num_.reset();
    relative_ = relative;
    after_lost_idr_ = false;
    forget_other_counts();
    last_before_.reset();
}

void ZelH264PictureOrder::restart_after_lost_idr()
{
    restart();
    // Set after restart(), which clears it.
    after_lost_idr_ = true;
}

// Goes on from the count that took the picture before the latest one for the first after a lost
// IDR picture. It must be called before the next read, which drops that count. Without such a
// count the main one stays as it is.
void ZelH264PictureOrder::assume_lost_restart()
{
    if (chained_)
        previous_ = std::exchange(chained_, std::nullopt)->previous;
    forget_other_counts();
}

// Goes on from the count that leaves out the picture before the latest one, as though its header
// had carried damaged numbers into the state. It too holds only until the next read.
void ZelH264PictureOrder::assume_damaged_before()
{
    if (skipped_)
        previous_ = std::exchange(skipped_, std::nullopt)->previous;
    forget_other_counts();
}

void ZelH264PictureOrder::forget_other_counts()
{
    afresh_.reset();
    chained_.reset();
    skipped_.reset();
}

// Tries the slice against another starting state. count_order works on previous_, so that is
// swapped out and put back, and the state reached is handed over with the order. An order not
// above `above` contradicts the assumption, and the count is dropped.
std::optional<ZelH264PictureOrder::OtherCount> ZelH264PictureOrder::count_from(const Previous& from, const Slice& slice,
                                                                               int64_t above)
{
    const Previous kept = std::exchange(previous_, from);
    std::optional<OtherCount> other;
    if (const auto order = count_order(slice); order && *order > above)
        other = OtherCount{.order = *order, .previous = previous_};
    previous_ = kept;
    return other;
}

void ZelH264PictureOrder::read_unit(std::span<const uint8_t> unit, std::optional<Picture>& answer,
                                    std::optional<Slice>& last)
{
    // The top bit must be zero in a sound unit. The rest of the byte splits in two: 0x65 gives
    // ref_idc 3 and type 5, an IDR slice.
    if (unit.empty() || unit[0] & 0x80)
        return;
    const int ref_idc = (unit[0] >> 5) & 0x03;
    const int type = unit[0] & 0x1f;
    const auto payload = unit.subspan(1);
    switch (type) {
    case sequence_set_type: return read_sequence_set(payload);
    case picture_set_type: return read_picture_set(payload);
    case slice_type_non_idr:
    case slice_type_partition_a:
    case slice_type_idr: break;
    default: return;
    }
    const auto slice = read_slice(payload, ref_idc, type);
    if (!slice)
        return; // a slice unread; the picture is answered from its others, if any
    // place moves the state on, so it must run once for a picture and not once for each of its
    // slices. It follows that the picture's flags come from its first readable slice.
    if (last && slice->same_picture(*last))
        return;
    const bool first = !last;
    last = slice;
    // jumps_frame_num also records the reference number. It is skipped for a second field, which
    // shares the first one's number.
    const bool jumps = first && jumps_frame_num(*slice);
    const auto order = place(*slice);
    // One picture without an order leaves the whole access unit unanswered: `last` is set by now,
    // so no later picture counts as the first and fills the answer again.
    if (!order) {
        answer.reset();
        return;
    }
    if (first) {
        answer = Picture{.idr = slice->idr,
                         .restarts = slice->idr || slice->resets_memory,
                         .referenced = slice->ref_idc != 0,
                         .field = slice->field,
                         .decoding_order = slice->sequence->order_type == 2,
                         .bidirectional = slice->bidirectional,
                         .frame_num_jumps = jumps,
                         .order = *order};
    } else if (answer) {
        // The second field of a pair, or a second picture in one unit.
        answer->idr = answer->idr || slice->idr;
        answer->restarts = answer->restarts || slice->idr || slice->resets_memory;
        answer->referenced = answer->referenced || slice->ref_idc != 0;
        answer->field = answer->field || slice->field;
        // A frame is shown from the earlier of its two fields.
        answer->order = std::min(answer->order, *order);
    }
}

// The set is built apart and stored only if every field up to the last one needed was read. A
// damaged copy leaves the earlier set of that id in place.
void ZelH264PictureOrder::read_sequence_set(std::span<const uint8_t> payload)
{
    BitReader reader(payload);
    auto set = std::make_unique<SequenceSet>();
    const uint32_t profile = reader.bits(8);
    reader.bits(16); // constraint flags and level
    const uint32_t id = reader.ue(31);
    if (high_profile(profile)) {
        const uint32_t chroma_format = reader.ue(3);
        const bool separate_planes = chroma_format == 3 && reader.flag();
        set->separate_colour_planes = separate_planes;
        set->chroma_array_type = separate_planes ? 0 : int(chroma_format);
        reader.ue(6); // luma bit depth less 8
        reader.ue(6); // chroma bit depth less 8
        reader.flag();
        if (reader.flag()) { // scaling matrices
            // The first six lists are for 4x4 blocks, with 16 entries, the others for 8x8 blocks,
            // with 64. Only 4:4:4 video has all twelve.
            for (int i = 0; i < (chroma_format == 3 ? 12 : 8) && reader.ok(); ++i) {
                if (reader.flag())
                    skip_scaling_list(reader, i < 6 ? 16 : 64);
            }
        }
    }
    set->log2_max_frame_num = int(reader.ue(12)) + 4;
    set->order_type = int(reader.ue(2));
    if (set->order_type == 0) {
        set->log2_max_order_lsb = int(reader.ue(12)) + 4;
    } else if (set->order_type == 1) {
        set->delta_order_always_zero = reader.flag();
        set->offset_for_non_ref_pic = reader.se();
        set->offset_for_top_to_bottom_field = reader.se();
        const uint32_t cycle = reader.ue(255);
        // Running sums let count_order take any part of a cycle in one step: offsets of 2, 4 and 2
        // are stored as 2, 6 and 8, the last being the whole cycle.
        int64_t sum = 0;
        for (uint32_t i = 0; i < cycle && reader.ok(); ++i) {
            sum += reader.se(); // each under 2^32, so no sum of 255 overflows
            set->offsets_for_ref_frame.push_back(sum);
        }
    }
    reader.ue(); // max_num_ref_frames
    set->frame_num_gaps_allowed = reader.flag();
    reader.ue(); // width in macroblocks
    reader.ue(); // height in map units
    set->frame_mbs_only = reader.flag();
    if (reader.ok())
        sequence_sets_[id] = std::move(set);
}

// Whether the sequence set it names exists is checked only when a slice uses it, so the two may
// arrive in either order.
void ZelH264PictureOrder::read_picture_set(std::span<const uint8_t> payload)
{
    BitReader reader(payload);
    auto set = std::make_unique<PictureSet>();
    const uint32_t id = reader.ue(255);
    set->sequence_set = int(reader.ue(31));
    reader.flag(); // entropy_coding_mode_flag
    set->bottom_field_order_present = reader.flag();
    const uint32_t slice_groups = reader.ue(7) + 1;
    if (slice_groups > 1) {
        const uint32_t map_type = reader.ue(6);
        // Each map type is followed by data of its own length, which must be passed over exactly
        // to reach the fields behind it. Type 1 has none.
        if (map_type == 0) {
            for (uint32_t i = 0; i < slice_groups; ++i)
                reader.ue();
        } else if (map_type == 2) {
            for (uint32_t i = 0; i + 1 < slice_groups; ++i)
                reader.ue(), reader.ue();
        } else if (map_type >= 3 && map_type <= 5) {
            reader.flag();
            reader.ue();
        } else if (map_type == 6) {
            const uint32_t map_units = reader.ue(1 << 22) + 1; // more than any level's macroblocks is damage
            // The fewest bits that can number every slice group: 2 for three groups, 3 for eight.
            int bits = 0;
            while ((1u << bits) < slice_groups)
                ++bits;
            for (uint32_t i = 0; i < map_units && reader.ok(); ++i)
                reader.bits(bits);
        }
    }
    set->ref_idx_l0_default = int(reader.ue(31)) + 1;
    set->ref_idx_l1_default = int(reader.ue(31)) + 1;
    set->weighted_pred = reader.flag();
    set->weighted_bipred_idc = int(reader.bits(2));
    reader.se();   // pic_init_qp_minus26
    reader.se();   // pic_init_qs_minus26
    reader.se();   // chroma_qp_index_offset
    reader.flag(); // deblocking_filter_control_present_flag
    reader.flag(); // constrained_intra_pred_flag
    set->redundant_pic_cnt_present = reader.flag();
    // 3 is no defined mode of weighted prediction, so a set with it is taken for damaged.
    if (reader.ok() && set->weighted_bipred_idc != 3)
        picture_sets_[id] = std::move(set);
}

// Reads in the order of the header, where the presence and width of most fields depend on the two
// parameter sets. It changes no state, so a slice refused here leaves the count untouched.
std::optional<ZelH264PictureOrder::Slice> ZelH264PictureOrder::read_slice(std::span<const uint8_t> payload, int ref_idc,
                                                                          int type) const
{
    BitReader reader(payload);
    Slice slice;
    slice.ref_idc = ref_idc;
    slice.idr = type == slice_type_idr;
    reader.ue(); // first_mb_in_slice
    // Types 5 to 9 mean the same as 0 to 4, adding only that all slices of the picture share the
    // type: 6 is a B slice like 1.
    const uint32_t slice_type = reader.ue(9) % 5;
    slice.bidirectional = slice_type == slice_b;
    slice.picture_set = int(reader.ue(255));
    if (!reader.ok() || !picture_sets_[slice.picture_set])
        return {};
    const PictureSet& picture_set = *picture_sets_[slice.picture_set];
    if (!sequence_sets_[picture_set.sequence_set])
        return {};
    const SequenceSet& sequence = *sequence_sets_[picture_set.sequence_set];
    slice.sequence = &sequence;
    if (sequence.separate_colour_planes)
        reader.bits(2); // colour_plane_id
    slice.frame_num = reader.bits(sequence.log2_max_frame_num);
    if (!sequence.frame_mbs_only) {
        slice.field = reader.flag();
        if (slice.field)
            slice.bottom_field = reader.flag();
    }
    if (slice.idr)
        slice.idr_pic_id = reader.ue(65535);
    if (sequence.order_type == 0) {
        slice.order_lsb = reader.bits(sequence.log2_max_order_lsb);
        if (picture_set.bottom_field_order_present && !slice.field)
            slice.delta_order_bottom = reader.se();
    } else if (sequence.order_type == 1 && !sequence.delta_order_always_zero) {
        slice.delta_order[0] = reader.se();
        if (picture_set.bottom_field_order_present && !slice.field)
            slice.delta_order[1] = reader.se();
    }
    if (picture_set.redundant_pic_cnt_present && reader.ue(127) != 0)
        return {}; // a redundant copy of a picture
    // Only reference pictures carry the marking that may restart the order, so for the others
    // everything needed has been read.
    if (ref_idc == 0 || !reader.ok())
        return reader.ok() ? std::optional(slice) : std::nullopt;

    // For a reference picture, what follows up to the marking of references, which may restart the order.
    int l0 = picture_set.ref_idx_l0_default;
    int l1 = picture_set.ref_idx_l1_default;
    if (slice_type == slice_b)
        reader.flag(); // direct_spatial_mv_pred_flag
    if (slice_type == slice_p || slice_type == slice_sp || slice_type == slice_b) {
        // The slice may override the default counts. They matter here because they say how many
        // weights follow.
        if (reader.flag()) {
            l0 = int(reader.ue(max_reference_indices - 1)) + 1;
            if (slice_type == slice_b)
                l1 = int(reader.ue(max_reference_indices - 1)) + 1;
        }
    }
    // Passes over the changes to one reference list, each a code with one value, up to the closing
    // code 3. A B slice has a second list.
    const auto skip_list_changes = [&] {
        if (!reader.flag())
            return;
        for (int i = 0; i < max_list_changes && reader.ok(); ++i) {
            const uint32_t change = reader.ue(5);
            if (change == 3)
                return;
            reader.ue();
        }
        reader.fail(); // too many: damage
    };
    if (slice_type != slice_i && slice_type != slice_si)
        skip_list_changes();
    if (slice_type == slice_b)
        skip_list_changes();
    const bool weighted = (picture_set.weighted_pred && (slice_type == slice_p || slice_type == slice_sp)) ||
                          (picture_set.weighted_bipred_idc == 1 && slice_type == slice_b);
    if (weighted) {
        reader.ue(7); // luma_log2_weight_denom
        if (sequence.chroma_array_type != 0)
            reader.ue(7);
        // For each reference, a flag and two luma values, then, where there is chroma, a flag and
        // four values.
        const auto skip_weights = [&](int count) {
            for (int i = 0; i < count && reader.ok(); ++i) {
                if (reader.flag())
                    reader.se(), reader.se();
                if (sequence.chroma_array_type != 0 && reader.flag()) {
                    for (int j = 0; j < 4; ++j)
                        reader.se();
                }
            }
        };
        skip_weights(l0);
        if (slice_type == slice_b)
            skip_weights(l1);
    }
    if (slice.idr) {
        reader.flag();          // no_output_of_prior_pics_flag
        reader.flag();          // long_term_reference_flag
    } else if (reader.flag()) { // adaptive_ref_pic_marking_mode_flag
        // Operations run up to a 0. Operation 3 carries two values, 5 none and the others one, so
        // the conditions below decide whether the next operation is read from the right bit.
        for (int i = 0; reader.ok(); ++i) {
            const uint32_t operation = reader.ue(6);
            if (operation == 0)
                break;
            if (i >= max_list_changes) {
                reader.fail();
                break;
            }
            slice.resets_memory = slice.resets_memory || operation == 5;
            if (operation == 1 || operation == 3)
                reader.ue();
            if (operation == 2)
                reader.ue();
            if (operation == 3 || operation == 6)
                reader.ue();
            if (operation == 4)
                reader.ue();
        }
    }
    // A header that fails this late is refused whole, since whether it restarts the order would be
    // a guess.
    if (!reader.ok())
        return {};
    return slice;
}

// Gives the picture's order, moves the main count on and prepares the other counts. The state from
// before is kept, both to count from again and to undo a step that proves damaged.
std::optional<int64_t> ZelH264PictureOrder::place(const Slice& slice)
{
    const Previous before = previous_;
    afresh_.reset();
    chained_.reset();
    const auto order = count_order(slice);
    if (!slice.idr && !slice.resets_memory && !slice.field && before.known) {
        // Counted once more as the first picture after an IDR picture of order 0, as the second, and as though the
        // picture before had been damaged.
        afresh_ = count_from({.known = true, .restart_order = 0}, slice, 0);
        // chain_ is where the picture before ended when counted as the first after an IDR picture,
        // so this one is counted as the second.
        if (chain_)
            chained_ = count_from(*chain_, slice, 0);
        // The state from before the last picture, so that picture's numbers play no part. The
        // order must still lie after the restart which that state knows.
        if (skip_chain_ && skip_chain_->known)
            skipped_ = count_from(*skip_chain_, slice, skip_chain_->restart_order);
    }
    // The next read takes this as its skip_chain_.
    last_before_ = before;
    if (order && slice.resets_memory && !slice.idr && !slice.field && before.known) {
        // Counted once more without the marking that restarts the order, as a damaged header may read it.
        Slice plain = slice;
        plain.resets_memory = false;
        afresh_ = count_from(before, plain, before.restart_order);
    }
    if (!order || slice.idr || slice.resets_memory) {
        // Orders after this picture are measured against its own: 0 after the marking, and usually
        // 0 for an IDR picture.
        if (order)
            previous_.restart_order = *order;
        return order;
    }
    // No frame after one that restarts the order is shown before it or at the same time (the second field of such a
    // picture may be): an order that says so was read from a damaged header, and what it would carry on to the
    // pictures after it is not kept.
    if (!slice.field && *order <= previous_.restart_order) {
        previous_ = before;
        return {};
    }
    return order;
}

bool ZelH264PictureOrder::jumps_frame_num(const Slice& slice)
{
    const SequenceSet& sequence = *slice.sequence;
    // Numbers wrap at this value: with 16, a reference picture numbered 15 is followed by 0. After
    // 3, a 5 is a jump, which tells that a reference picture was lost. Non-reference pictures do
    // not move the number, so two in a row may both have 4. Nothing is reported before the first
    // reference picture after a restart.
    const int64_t max_frame_num = int64_t(1) << sequence.log2_max_frame_num;
    // A picture after a reference picture takes the next number; the second field of a reference frame, its own.
    const bool jumps = !slice.idr && !sequence.frame_num_gaps_allowed && reference_frame_num_ &&
                       slice.frame_num != (*reference_frame_num_ + 1) % max_frame_num &&
                       (!slice.field || slice.frame_num != *reference_frame_num_);
    // The marking that restarts the order counts the next numbers from 0 as well.
    if (slice.idr || slice.resets_memory)
        reference_frame_num_ = 0;
    else if (slice.ref_idc != 0)
        reference_frame_num_ = slice.frame_num;
    return jumps;
}

// Gives the order by the sequence's order type: type 0 from low bits sent in each slice, type 1
// from the frame number and a cycle of offsets, type 2 from the frame number alone. It moves
// previous_ on, even where it then gives no order, so callers that may reject the result keep a
// copy.
std::optional<int64_t> ZelH264PictureOrder::count_order(const Slice& slice)
{
    const SequenceSet& sequence = *slice.sequence;
    if (slice.idr) {
        previous_ = {.known = true};
    } else if (!previous_.known) {
        // 1 is the number that the first picture after an IDR picture takes, whose own is 0.
        if (std::exchange(after_lost_idr_, false) && !slice.field && slice.frame_num == 1) {
            previous_ = {.known = true, .restart_order = 0};
        } else if (relative_) {
            // The picture's own order bits and frame number, as though a reference picture before it had them.
            previous_ = {.known = true, .order_lsb = slice.order_lsb, .frame_num = slice.frame_num};
        } else {
            return {};
        }
    }
    // Both serve only the first picture counted after a restart.
    relative_ = false;
    after_lost_idr_ = false;
    int64_t top = 0;
    int64_t bottom = 0;
    int64_t frame_num_offset = 0;
    if (sequence.order_type == 0) {
        // A step of half the range or more is taken as a wrap. With a range of 16, low bits of 2
        // after 14 move the high part up by 16 and give 18; 14 after 2 moves it down and gives -2.
        const int64_t max_lsb = int64_t(1) << sequence.log2_max_order_lsb;
        int64_t msb = previous_.order_msb;
        if (slice.order_lsb < previous_.order_lsb && previous_.order_lsb - slice.order_lsb >= max_lsb / 2)
            msb += max_lsb;
        else if (slice.order_lsb > previous_.order_lsb && slice.order_lsb - previous_.order_lsb > max_lsb / 2)
            msb -= max_lsb;
        // Each picture moves the high part by one step at most, so it stays far from overflowing.
        top = msb + slice.order_lsb;
        bottom = slice.field ? top : top + slice.delta_order_bottom;
        // Later pictures are compared with the last reference picture only, so one that is not a
        // reference leaves the state alone.
        if (slice.ref_idc != 0) {
            previous_.order_msb = msb;
            previous_.order_lsb = slice.order_lsb;
            if (slice.resets_memory) {
                previous_.order_msb = 0;
                // With the picture itself moved to 0, its top field keeps its distance from the
                // earlier field: a top of 20 and a bottom of 18 leave 2.
                previous_.order_lsb = slice.bottom_field ? 0 : top - std::min(top, bottom);
            }
        }
    } else {
        // A smaller frame number than the last means a wrap: with a range of 16, 0 after 15 adds
        // 16 to the offset. Here non-reference pictures move the state as well.
        const int64_t max_frame_num = int64_t(1) << sequence.log2_max_frame_num;
        frame_num_offset = previous_.frame_num_offset;
        if (slice.idr)
            frame_num_offset = 0;
        else if (previous_.frame_num > slice.frame_num)
            frame_num_offset += max_frame_num;
        int64_t frame = 0;
        if (!add(frame_num_offset, slice.frame_num, frame))
            return {};
        if (sequence.order_type == 1) {
            const auto& offsets = sequence.offsets_for_ref_frame;
            int64_t expected = 0;
            // Without offsets this stays 0, which also keeps the divisions below from dividing by
            // zero.
            int64_t absolute = offsets.empty() ? 0 : frame;
            if (slice.ref_idc == 0 && absolute > 0)
                --absolute;
            if (absolute > 0) {
                // Whole cycles, then part of one. With sums of 2, 6 and 8, frame 5 is one full
                // cycle and two entries, 8 + 6 = 14.
                const int64_t cycles = (absolute - 1) / int64_t(offsets.size());
                const int64_t in_cycle = (absolute - 1) % int64_t(offsets.size());
                if (__builtin_mul_overflow(cycles, offsets.back(), &expected) ||
                    !add(expected, offsets[std::size_t(in_cycle)], expected))
                    return {};
            }
            if (slice.ref_idc == 0 && !add(expected, sequence.offset_for_non_ref_pic, expected))
                return {};
            if (!slice.field) {
                if (!add(expected, slice.delta_order[0], top) ||
                    !add(top, sequence.offset_for_top_to_bottom_field, bottom) ||
                    !add(bottom, slice.delta_order[1], bottom))
                    return {};
            } else if (!slice.bottom_field) {
                if (!add(expected, slice.delta_order[0], top))
                    return {};
                bottom = top;
            } else {
                if (!add(expected, sequence.offset_for_top_to_bottom_field, bottom) ||
                    !add(bottom, slice.delta_order[0], bottom))
                    return {};
                top = bottom;
            }
        } else {
            // Pictures are shown in decoding order: frame 3 gets 6 as a reference and 5 otherwise,
            // just before the reference picture that shares its number.
            int64_t order = 0;
            if (!slice.idr &&
                (__builtin_mul_overflow(frame, 2, &order) || (slice.ref_idc == 0 && !add(order, -1, order))))
                return {};
            top = bottom = order;
        }
        // After the marking, the following pictures count from 0 again, as they do after an IDR
        // picture.
        previous_.frame_num_offset = slice.resets_memory ? 0 : frame_num_offset;
        previous_.frame_num = slice.resets_memory ? 0 : slice.frame_num;
    }
    // The marking that restarts the order moves this picture to 0 as well.
    if (slice.resets_memory)
        return 0;
    const int64_t order = !slice.field ? std::min(top, bottom) : slice.bottom_field ? bottom : top;
    if (order < -largest_order || order > largest_order)
        return {};
    return order;
}
