/*
 * Checks ZelH264PictureOrder, which takes coded access units in decoding order and answers each
 * with the picture's place in showing order, or with nothing where that cannot be known. Real
 * streams come from make_h264, which runs ffmpeg, and read_stream, which takes the packets back
 * out with libavformat. Streams with chosen field values come from Writer, which lays out
 * parameter sets and slices through Bits and remembers the sets, because a slice's layout depends
 * on them. A reader carries state from unit to unit, so the order of the read calls matters, and
 * cases that must not touch each other get readers of their own. Answers are compared with time
 * stamps, with an undamaged reading, or with orders worked out by hand.
 */
#include "simrec/video/av_types.h"
#include "simrec/video/h264_picture_order.h"
#include "support/files.h"
#include "support/programs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <vector>

namespace {

// One packet as the container holds it. The stamp serves only as the measure for the showing
// order; the reader under test gets the bytes alone.
struct Unit {
    std::vector<uint8_t> bytes;
    int64_t pts = 0;
};

struct Stream {
    // The codec's extradata. For an MP4 file this is the record with the parameter sets, without
    // which its slices cannot be read.
    std::vector<uint8_t> configuration;
    std::vector<Unit> units; ///< in decoding order
};

/// The packets of a file's first stream, as libavformat reads them.
Stream read_stream(const QString& path)
{
    Stream stream;
    AVFormatContext* context = nullptr;
    // An EXPECT, since the fatal ASSERT macros cannot be used in a function that returns a value.
    // The pointer stays null when opening fails, and the check below then gives back an empty
    // stream, which the tests' own size checks catch.
    EXPECT_EQ(avformat_open_input(&context, path.toUtf8().constData(), nullptr, nullptr), 0);
    const av::Input input(context);
    if (!context)
        return stream;
    const AVCodecParameters& parameters = *context->streams[0]->codecpar;
    // A stream without extradata has a null pointer and a size of 0, which makes an empty range
    // here.
    stream.configuration.assign(parameters.extradata, parameters.extradata + parameters.extradata_size);
    const av::Packet packet(av_packet_alloc());
    // A negative result ends the loop for the end of the file and for a read error alike, so
    // callers that depend on the number of units check it.
    while (av_read_frame(context, packet.get()) >= 0) {
        if (packet->stream_index == 0)
            stream.units.push_back({{packet->data, packet->data + packet->size}, packet->pts});
        // Each read fills the packet with a new reference to data, which has to be dropped before
        // the next one. The bytes were copied into the unit above, so they outlive it.
        av_packet_unref(packet.get());
    }
    return stream;
}

/// 100 frames of a moving picture as x264 codes them with those options, in an MP4 file and, copied out of it, as a
/// raw stream with start codes.
std::pair<QString, QString> make_h264(const test_support::TempDir& folder, const QString& options)
{
    const QString mp4 = folder.filePath("picture.mp4");
    const QString raw = folder.filePath("picture.h264");
    // 25 frames a second for 4 seconds make the 100 frames, and a key picture every 25 without
    // scene cuts makes 4 groups. The options come last, so that a second -pix_fmt or a keyint
    // overrides what stands before. The path is added after the split at spaces, so a folder name
    // with a space in it stays one argument.
    auto made = test_support::run_program("ffmpeg", QString("-v error -y -f lavfi -i testsrc2=s=192x108:r=25:d=4 -c:v "
                                                            "libx264 -g 25 -sc_threshold 0 -pix_fmt yuv420p %1")
                                                            .arg(options)
                                                            .split(' ', Qt::SkipEmptyParts) +
                                                        QStringList{mp4});
    EXPECT_EQ(made.exit_code, 0) << made.errors.constData();
    // The coded pictures are copied, not coded again, so both files must give equal orders. The
    // filter replaces the length before each unit by a start code and puts the parameter sets into
    // the stream.
    made = test_support::run_program(
        "ffmpeg", {"-v", "error", "-y", "-i", mp4, "-c", "copy", "-bsf:v", "h264_mp4toannexb", "-f", "h264", raw});
    EXPECT_EQ(made.exit_code, 0) << made.errors.constData();
    return {mp4, raw};
}

// Reads all units with a single reader, since an order is counted from the pictures read before.
// The result has one entry for each unit, empty where the reader gave no answer, so indexes match
// those of the stream.
std::vector<std::optional<ZelH264PictureOrder::Picture>> read_orders(const Stream& stream)
{
    ZelH264PictureOrder order(stream.configuration);
    std::vector<std::optional<ZelH264PictureOrder::Picture>> pictures;
    for (const Unit& unit : stream.units)
        pictures.push_back(order.read(unit.bytes));
    return pictures;
}

/// Writes a unit's payload bit by bit as an encoder does, so that tests can make streams that x264 never writes.
class Bits {
public:
    // Appends the low `count` bits of the value, the highest first. Higher bits are dropped
    // without a word, so a number too large for its field wraps; a count of 0 appends nothing,
    // which ue relies on for the value 0.
    Bits& u(int count, uint64_t value)
    {
        for (int i = count - 1; i >= 0; --i)
            bits_.push_back((value >> i) & 1);
        return *this;
    }
    Bits& flag(bool value) { return u(1, value); }
    Bits& ue(uint64_t value)
    {
        // An Exp-Golomb code is value + 1 in binary after as many zeros as it has digits less one:
        // 4 becomes 5, binary 101, written 00101. The largest 64-bit value must not come here,
        // since adding 1 gives 0, for which the builtin is undefined. A negative int of -1
        // converts to that value, so fields written less an offset must not lie below the offset.
        const int length = 64 - __builtin_clzll(value + 1);
        return u(length - 1, 0).u(length, value + 1);
    }
    // Signed values alternate around 0: 1, -1, 2, -2 become the codes for 1, 2, 3, 4, and 0 stays
    // 0.
    Bits& se(int64_t value) { return ue(value > 0 ? uint64_t(2 * value - 1) : uint64_t(-2 * value)); }

    /// The unit after a start code, with its stop bit and emulation-prevention bytes.
    std::vector<uint8_t> unit(int ref_idc, int type) const
    {
        // Works on a copy, so the payload stays as it was written and the method can be const.
        std::vector<bool> bits = bits_;
        bits.push_back(true);
        // The stop bit and zeros fill the last byte, so 101 becomes 10110000. The loop below can
        // then take eight bits at a time without passing the end, and the last byte is never 0
        // because the stop bit is in it.
        while (bits.size() % 8 != 0)
            bits.push_back(false);
        // The header byte holds the reference value in two bits above the five of the type: 3 and
        // 5 give 0x65, an IDR slice. It is not 0 for the types written here, so counting zeros can
        // begin after it.
        std::vector<uint8_t> unit{0, 0, 0, 1, uint8_t(ref_idc << 5 | type)};
        int zeros = 0;
        for (std::size_t at = 0; at < bits.size(); at += 8) {
            uint8_t byte = 0;
            for (std::size_t i = at; i < at + 8; ++i)
                byte = uint8_t(byte << 1 | bits[i]);
            // Two zero bytes followed by 0 to 3 would look like a start code or an inserted byte,
            // so a 3 goes between: 00 00 01 becomes 00 00 03 01. The count begins anew after it,
            // and the byte itself is counted below.
            if (zeros >= 2 && byte <= 3) {
                unit.push_back(3);
                zeros = 0;
            }
            unit.push_back(byte);
            zeros = byte == 0 ? zeros + 1 : 0;
        }
        return unit;
    }

private:
    std::vector<bool> bits_;
};

/// The fields of a sequence parameter set that the order depends on, written as they stand, out of range too.
struct Sps {
    int id = 0;
    // Writer puts the chroma format, bit depth and scaling lists into the set for profiles 100,
    // 122 and 244 alone; with this default those fields have no effect on the bytes.
    int profile = 77;
    int chroma_format = 1;
    bool separate_planes = false;
    int bit_depth = 8;
    bool scaling_lists = false; ///< every other list present, some ending early
    // The first of three steps that repeat in the full lists, followed by -128 and 1. From the
    // starting scale of 8, 127 leads to 135, then 7, then 8 again; as no scale is 0, the list runs
    // to its full length.
    int64_t scaling_step = 127;
    // The bits of frame_num in a slice: with 4 the numbers wrap from 15 to 0. Written less 4, so
    // it must be at least 4.
    int log2_max_frame_num = 4;
    int order_type = 0;
    // The bits of the order's low part for order type 0, at least 4 as well. The reader has to
    // infer the higher part from the picture before.
    int log2_max_lsb = 4;
    bool always_zero = false;
    // Order type 1 adds this to pictures that no other refers to, and each entry of `ref_offsets`
    // in turn for a reference frame. `top_to_bottom` is the bottom field's distance from the top
    // one.
    int64_t non_ref_offset = 0;
    int64_t top_to_bottom = 0;
    std::vector<int64_t> ref_offsets;
    int64_t cycle = -1; ///< the count written, when not that of `ref_offsets`
    bool frame_mbs_only = true;
    bool gaps_allowed = false; ///< gaps_in_frame_num_value_allowed_flag
};

struct Pps {
    int id = 0;
    int sps = 0;
    // Makes slices of whole frames carry an offset for the bottom field: `delta_bottom` with order
    // type 0, the second `delta` with type 1.
    bool bottom_present = false;
    int slice_groups = 1;
    // Written only when there is more than one slice group.
    int map_type = 0;
    // The reference counts of a slice that does not override them. They also fix how many entries
    // a weight table has, so a wrong count shifts everything read after that table.
    int l0 = 1;
    int l1 = 1;
    bool weighted = false;
    // Two bits; the value 1 gives B slices a weight table of their own, apart from `weighted`,
    // which is for P and SP slices.
    int bipred = 0;
    bool redundant = false;
};

// The values of one slice header. Writer leaves out those that the slice's type and parameter sets
// have no place for, so setting a field here does not put it into the bytes by itself; `field`,
// for one, is passed over when the sequence codes frames only.
struct Slice {
    int nal_type = 1;
    int ref_idc = 2;
    int slice_type = 0; ///< P
    int pps = 0;
    int frame_num = 0;
    int field = -1; ///< -1 for a frame, 0 for a top field, 1 for a bottom one
    uint64_t idr_pic_id = 0;
    int lsb = 0;
    int64_t delta_bottom = 0;
    std::array<int64_t, 2> delta{};
    int redundant = 0;
    int l0 = 0; ///< the override of the reference counts, when not 0
    // Written for B slices and only together with an override of `l0`; it must then be at least 1,
    // since it is written less one.
    int l1 = 0;
    std::vector<std::pair<int, int>> list_changes;
    // For example {3, 1, 0} is operation 3 with two values. Operation 5 forgets all references and
    // takes no value. The closing 0 is added by Writer and does not belong here.
    std::vector<std::vector<uint64_t>> mmcos; ///< each operation and its values
};

/// Writes parameter sets and slices of them into access units with start codes.
struct Writer {
    // The last set written under each id, in the layout that following slices take. A test may
    // also put a set in here directly, to write slices that name a set no stream contains.
    std::map<int, Sps> sps;
    std::map<int, Pps> pps;

    std::vector<uint8_t> write(const Sps& set)
    {
        // Kept even when its values are out of range, so that slices naming a refused set can
        // still be written.
        sps[set.id] = set;
        Bits bits;
        bits.u(8, set.profile).u(16, 0x001e).ue(set.id);
        if (set.profile == 100 || set.profile == 122 || set.profile == 244) {
            bits.ue(set.chroma_format);
            if (set.chroma_format == 3)
                bits.flag(set.separate_planes);
            // One depth for luma and one for chroma, then the transform bypass flag, then whether
            // scaling lists follow.
            bits.ue(set.bit_depth - 8).ue(set.bit_depth - 8).flag(false).flag(set.scaling_lists);
            // There are 8 lists, or 12 in 4:4:4: six of 16 entries and the rest of 64. A reader
            // that takes the wrong number of either loses its place in the set before it reaches
            // the order fields.
            for (int i = 0; set.scaling_lists && i < (set.chroma_format == 3 ? 12 : 8); ++i) {
                bits.flag(i % 2 == 0);
                if (i == 0) {
                    // A first step of -8 takes the scale from 8 to 0 at once, which stands for the
                    // default list and ends it after one code.
                    bits.se(-8); // the default list
                } else if (i == 2) {
                    // Four steps of 1 bring the scale from 8 to 12 and -12 brings it to 0: no
                    // further steps are written for this list, though it has 16 entries.
                    bits.se(1).se(1).se(1).se(1).se(-12); // ends early
                } else if (i % 2 == 0) {
                    for (int j = 0; j < (i < 6 ? 16 : 64); ++j)
                        bits.se(j % 3 == 0 ? set.scaling_step : j % 3 == 1 ? -128 : 1);
                }
            }
        }
        bits.ue(set.log2_max_frame_num - 4).ue(set.order_type);
        // Order type 2 adds nothing here, as its orders come from the frame numbers alone; a type
        // out of range adds nothing either.
        if (set.order_type == 0) {
            bits.ue(set.log2_max_lsb - 4);
        } else if (set.order_type == 1) {
            bits.flag(set.always_zero).se(set.non_ref_offset).se(set.top_to_bottom);
            // The count may be larger than the offsets that follow, so that a reader trusting it
            // would run past the end of the set.
            bits.ue(set.cycle >= 0 ? uint64_t(set.cycle) : set.ref_offsets.size());
            for (const int64_t offset : set.ref_offsets)
                bits.se(offset);
        }
        // Four reference frames, whether frame numbers may have gaps, then the width and height
        // less one. Only the gap flag and the frame flag bear on the answers; the others have to
        // be passed over to get to them.
        bits.ue(4).flag(set.gaps_allowed).ue(10).ue(5).flag(set.frame_mbs_only);
        if (!set.frame_mbs_only)
            bits.flag(false);                    // mb_adaptive_frame_field_flag
        bits.flag(true).flag(false).flag(false); // direct_8x8_inference_flag, no cropping, no VUI
        return bits.unit(3, 7);
    }

    std::vector<uint8_t> write(const Pps& set)
    {
        // Kept as for sequence sets, since a slice's layout depends on both.
        pps[set.id] = set;
        Bits bits;
        bits.ue(set.id).ue(set.sps).flag(false).flag(set.bottom_present).ue(set.slice_groups - 1);
        // Each map type has its own layout: run lengths for type 0, two corners for every group
        // but the last for type 2, a direction and a rate for 3 to 5, a group number for each map
        // unit for 6. Type 1 has no values, and nothing is written for types beyond 6.
        if (set.slice_groups > 1) {
            bits.ue(set.map_type);
            if (set.map_type == 0) {
                for (int i = 0; i < set.slice_groups; ++i)
                    bits.ue(40);
            } else if (set.map_type == 2) {
                for (int i = 0; i + 1 < set.slice_groups; ++i)
                    bits.ue(3).ue(20);
            } else if (set.map_type >= 3 && set.map_type <= 5) {
                bits.flag(true).ue(7);
            } else if (set.map_type == 6) {
                // The bits needed for a group number, rounded up: 8 groups take 3 bits, and 3
                // groups would take 2. Below, 49 is the count of 50 map units less one.
                int length = 0;
                while ((1 << length) < set.slice_groups)
                    ++length;
                bits.ue(49);
                for (int i = 0; i < 50; ++i)
                    bits.u(length, i % set.slice_groups);
            }
        }
        // The three last values are offsets for quantisation, passed over by a reader. The
        // redundant flag comes at the very end of the set, so it is found only if all before it
        // was read with the right lengths.
        bits.ue(set.l0 - 1).ue(set.l1 - 1).flag(set.weighted).u(2, set.bipred).se(0).se(0).se(0);
        bits.flag(true).flag(false).flag(set.redundant);
        return bits.unit(3, 8);
    }

    std::vector<uint8_t> write(const Slice& slice) const
    {
        // Throws when the slice names a set that was not written or put into the maps. Sets
        // therefore go first, and the slice takes the layout they have at the time of this call.
        const Pps& p = pps.at(slice.pps);
        const Sps& s = sps.at(p.sps);
        const int type = slice.slice_type % 5;
        Bits bits;
        // Every slice says that it begins at macroblock 0, even where a test puts several into one
        // picture.
        bits.ue(0).ue(slice.slice_type).ue(slice.pps);
        if (s.separate_planes)
            bits.u(2, 1);
        bits.u(s.log2_max_frame_num, slice.frame_num);
        // A sequence of frames only has no field flag; otherwise one bit tells a field, and for a
        // field a second bit tells the bottom one.
        if (!s.frame_mbs_only) {
            bits.flag(slice.field >= 0);
            if (slice.field >= 0)
                bits.flag(slice.field == 1);
        }
        if (slice.nal_type == 5)
            bits.ue(slice.idr_pic_id);
        // Type 0 carries the low bits of the order, type 1 differences from the order expected for
        // the frame number, type 2 nothing. A single field has no second value, because there is
        // no other field to place.
        if (s.order_type == 0) {
            bits.u(s.log2_max_lsb, slice.lsb);
            if (p.bottom_present && slice.field < 0)
                bits.se(slice.delta_bottom);
        } else if (s.order_type == 1 && !s.always_zero) {
            bits.se(slice.delta[0]);
            if (p.bottom_present && slice.field < 0)
                bits.se(slice.delta[1]);
        }
        if (p.redundant)
            bits.ue(slice.redundant);
        if (type == 1)
            bits.flag(true); // direct_spatial_mv_pred_flag
        // The counts that hold for this slice. An override replaces them here, and the weight
        // table below must be written with the replaced ones.
        int l0 = p.l0;
        int l1 = p.l1;
        if (type == 0 || type == 1 || type == 3) {
            bits.flag(slice.l0 > 0);
            if (slice.l0 > 0) {
                bits.ue((l0 = slice.l0) - 1);
                if (type == 1)
                    bits.ue((l1 = slice.l1) - 1);
            }
        }
        for (int list = 0; list < (type == 1 ? 2 : type == 2 || type == 4 ? 0 : 1); ++list) {
            bits.flag(list == 0 && !slice.list_changes.empty());
            if (list == 0 && !slice.list_changes.empty()) {
                for (const auto& [idc, value] : slice.list_changes)
                    bits.ue(idc).ue(value);
                bits.ue(3);
            }
        }
        // With planes coded separately each slice is like a monochrome one, so its weight table
        // has no chroma entries although the format is 4:4:4.
        const int chroma = s.separate_planes ? 0 : s.chroma_format;
        if ((p.weighted && (type == 0 || type == 3)) || (p.bipred == 1 && type == 1)) {
            bits.ue(5);
            if (chroma != 0)
                bits.ue(4);
            for (int list = 0; list < (type == 1 ? 2 : 1); ++list) {
                // One entry for each reference in use, as counted above: a P slice with an
                // override to 3 writes three, whatever its picture set says.
                for (int i = 0; i < (list == 0 ? l0 : l1); ++i) {
                    bits.flag(true).se(-3).se(7);
                    if (chroma != 0)
                        bits.flag(true).se(1).se(-1).se(2).se(-2);
                }
            }
        }
        // Pictures that no other refers to have no marking at all. IDR pictures have two flags in
        // its place, because they forget all references anyway; the others have a list of
        // operations ended by 0.
        if (slice.ref_idc != 0) {
            if (slice.nal_type == 5) {
                bits.flag(false).flag(false);
            } else {
                bits.flag(!slice.mmcos.empty());
                for (const auto& operation : slice.mmcos) {
                    for (const uint64_t value : operation)
                        bits.ue(value);
                }
                if (!slice.mmcos.empty())
                    bits.ue(0);
            }
        }
        bits.se(0); // slice_qp_delta
        return bits.unit(slice.ref_idc, slice.nal_type);
    }
};

// Puts units one after another into one access unit. Calls to Writer inside the braces run from
// left to right, so sets written there are in place for the slices after them.
std::vector<uint8_t> joined(std::initializer_list<std::vector<uint8_t>> units)
{
    std::vector<uint8_t> bytes;
    for (const auto& unit : units)
        bytes.insert(bytes.end(), unit.begin(), unit.end());
    return bytes;
}

Slice idr(int pps = 0)
{
    return {.nal_type = 5, .ref_idc = 3, .slice_type = 7, .pps = pps};
}

} // namespace

TEST(H264PictureOrder, PlacesThePicturesAsTheirStampsDo)
{
    // `reordered` stands for two things at once: the stamps are not in decoding order, and some
    // pictures are referred to by none. Both hold or fail together for each of these option sets.
    const struct {
        const char* name;
        const char* options;
        bool reordered;
        int idr_pictures;
    } cases[] = {
        {"B-frames in a pyramid, order type 0", "", true, 4},
        {"no B-frames, order type 2", "-bf 0", false, 4},
        {"B-frames referred to by none, order type 0", "-bf 2 -x264-params b-pyramid=none", true, 4},
        {"interlaced frames of field pairs in macroblocks", "-flags +ildct+ilme", true, 4},
        {"an IDR picture every tenth frame", "-x264-params keyint=10:scenecut=0", true, 10},
        {"one IDR picture, order and frame numbers wrapping", "-x264-params intra-refresh=1", true, 1},
        {"one IDR picture, no B-frames, frame numbers wrapping", "-bf 0 -x264-params intra-refresh=1", false, 1},
        {"groups open to the one before", "-x264-params open-gop=1", true, 1},
        {"high 4:2:2", "-pix_fmt yuv422p", true, 4},
        {"high 4:4:4", "-pix_fmt yuv444p", true, 4},
        {"four slices a picture", "-x264-params slices=4", true, 4},
        {"sixteen B-frames in a row, sixteen references", "-bf 16 -x264-params b-adapt=0:ref=16", true, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::TempDir folder;
        const auto [mp4, raw] = make_h264(folder, c.options);
        const Stream stamped = read_stream(mp4);
        ASSERT_EQ(stamped.units.size(), 100u);
        const auto pictures = read_orders(stamped);

        // Sorted by the group that an IDR picture begins and then by order, the pictures fall in the stamps' order.
        std::vector<std::pair<int, int64_t>> keys;
        // Begins before the first group, so that the first IDR picture makes it 0. Orders start
        // again in each group and can be compared only together with the group's number.
        int group = -1;
        int idr_pictures = 0;
        for (const auto& picture : pictures) {
            ASSERT_TRUE(picture.has_value());
            EXPECT_FALSE(picture->field);
            // Any restart counts here, not only that of an IDR picture. The two counts are
            // compared below, so a restart reported in the middle of a group fails the case.
            group += picture->restarts ? 1 : 0;
            idr_pictures += picture->idr ? 1 : 0;
            keys.emplace_back(group, picture->order);
        }
        EXPECT_TRUE(pictures.front()->idr);
        EXPECT_EQ(idr_pictures, c.idr_pictures);
        EXPECT_EQ(group + 1, c.idr_pictures);
        // Both lists hold indexes in decoding order, sorted once by group and order and once by
        // stamp. Equal lists mean the same showing order, without asking for any fixed step
        // between orders.
        std::vector<std::size_t> by_order(keys.size());
        std::iota(by_order.begin(), by_order.end(), 0);
        std::vector<std::size_t> by_stamp = by_order;
        std::sort(by_order.begin(), by_order.end(), [&](auto a, auto b) { return keys[a] < keys[b]; });
        std::sort(by_stamp.begin(), by_stamp.end(),
                  [&](auto a, auto b) { return stamped.units[a].pts < stamped.units[b].pts; });
        EXPECT_EQ(by_order, by_stamp);
        EXPECT_EQ(!std::is_sorted(by_stamp.begin(), by_stamp.end()), c.reordered);
        const bool unreferenced = std::any_of(pictures.begin(), pictures.end(), [](auto& p) { return !p->referenced; });
        EXPECT_EQ(unreferenced, c.reordered);

        // The same stream with start codes and its parameter sets in the stream gives the same answers.
        const auto raw_pictures = read_orders(read_stream(raw));
        // Indexes are compared one to one, so both files have to give the same number of packets
        // before the answers can be.
        ASSERT_EQ(raw_pictures.size(), pictures.size());
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            ASSERT_TRUE(raw_pictures[i].has_value()) << i;
            EXPECT_EQ(raw_pictures[i]->order, pictures[i]->order) << i;
            EXPECT_EQ(raw_pictures[i]->referenced, pictures[i]->referenced) << i;
        }
    }
}

TEST(H264PictureOrder, KnowsNothingBeforeAnIdrPictureAfterARestart)
{
    test_support::TempDir folder;
    const auto [mp4, raw] = make_h264(folder, "");
    const Stream stream = read_stream(mp4);
    ASSERT_GE(stream.units.size(), 6u);
    ZelH264PictureOrder order(stream.configuration);
    for (std::size_t i = 0; i < 6; ++i)
        ASSERT_TRUE(order.read(stream.units[i].bytes).has_value()) << i;
    // As after a seek: only an IDR picture is placed again, and from it the pictures after.
    order.restart();
    // Picture 5 was answered a moment ago, so it is the restart that takes the answer away.
    // Picture 0 is answered from the sets of the MP4 record, which shows that a restart keeps the
    // parameter sets.
    EXPECT_FALSE(order.read(stream.units[5].bytes).has_value());
    EXPECT_EQ(order.read(stream.units[0].bytes).value().order, 0);
    EXPECT_TRUE(order.read(stream.units[1].bytes).has_value());
}

// A recording that lost its first picture, an IDR one, begins with the picture decoded right after it, whose frame
// number tells so: its order and those after count from the lost one as they would with it. A picture further on, of
// another number, is no such one, and nothing is known before the next IDR picture, though a picture of that number
// comes where the numbers wrap.
TEST(H264PictureOrder, CountsFromAnIdrPictureLostRightBeforeTheFirstPictureRead)
{
    for (const char* options : {"", "-bf 0"}) {
        SCOPED_TRACE(options);
        test_support::TempDir folder;
        const auto [mp4, raw] = make_h264(folder, options);
        const Stream stream = read_stream(mp4);
        ASSERT_EQ(stream.units.size(), 100u);
        const auto whole = read_orders(stream);
        ZelH264PictureOrder order(stream.configuration);
        order.restart_after_lost_idr();
        // Picture 1 is the first this reader sees. Going on to 29 passes the IDR picture at 25, so
        // the count from the lost picture must also give way to a real one.
        for (std::size_t i = 1; i < 30; ++i) {
            const auto picture = order.read(stream.units[i].bytes);
            ASSERT_TRUE(picture.has_value()) << i;
            EXPECT_EQ(picture->order, whole[i]->order) << i;
        }
        order.restart_after_lost_idr();
        // Picture 31 is the sixth after the IDR picture at 25, too far on to follow a lost one
        // directly. Those up to 49 stay unanswered until the IDR picture at 50 ends the loop.
        std::size_t i = 31;
        for (; !whole[i]->idr; ++i)
            EXPECT_FALSE(order.read(stream.units[i].bytes).has_value()) << i;
        EXPECT_EQ(order.read(stream.units[i].bytes).value().order, 0);
    }
}

TEST(H264PictureOrder, AnswersNothingForDamagedUnitsAndNeverReadsBeyondThem)
{
    test_support::TempDir folder;
    const auto [mp4, raw] = make_h264(folder, "");
    const Stream stream = read_stream(raw);
    ASSERT_GE(stream.units.size(), 4u);
    const std::vector<uint8_t>& first = stream.units[0].bytes; // delimiter, parameter sets, SEI, IDR slice
    // Finds the unit's header byte, the one after 00 00 01, by its five type bits. 0 can stand for
    // not found, since a start code before the header puts any real place at 4 or later.
    const auto find_unit = [&](int type) {
        for (std::size_t at = 3; at + 1 < first.size(); ++at) {
            if (first[at] == 1 && first[at - 1] == 0 && first[at - 2] == 0 && (first[at + 1] & 0x1f) == type)
                return at + 1;
        }
        return std::size_t(0);
    };
    const std::size_t sps = find_unit(7);
    const std::size_t idr = find_unit(5);
    ASSERT_GT(sps, 0u);
    ASSERT_GT(idr, sps);

    const auto with = [&](std::size_t at, uint8_t value) {
        std::vector<uint8_t> bytes = first;
        bytes[at] = value;
        return bytes;
    };
    // Zeros the five bytes after the set's header, which hold the profile and the level and run
    // into the values after them.
    std::vector<uint8_t> zero_sequence_set = first;
    std::fill(zero_sequence_set.begin() + sps + 1, zero_sequence_set.begin() + sps + 6, 0);
    const auto cut = [&](std::size_t length) { return std::vector<uint8_t>(first.begin(), first.begin() + length); };
    // After the slice's header byte come 320 zero bits before the first 1, far more than the 31 a
    // 32-bit code may begin with.
    std::vector<uint8_t> endless_code = cut(idr + 1);
    endless_code.insert(endless_code.end(), 40, 0x00);
    endless_code.push_back(0x80);
    // Three bytes before the IDR header is where its start code begins, so the first cut leaves
    // the parameter sets whole and takes only the picture away.
    const struct {
        const char* name;
        std::vector<uint8_t> access_unit;
    } cases[] = {
        {"cut before the IDR slice", cut(idr - 3)},
        {"cut after the IDR slice's first byte", cut(idr + 1)},
        {"cut in the IDR slice's header", cut(idr + 3)},
        {"a sequence set of zeros", zero_sequence_set},
        {"an Exp-Golomb code of more than 32 bits", endless_code},
        {"the forbidden bit on the slice", with(idr, first[idr] | 0x80)},
        {"a slice whose parameter set is missing", std::vector<uint8_t>(first.begin() + idr - 3, first.end())},
        {"nothing", {}},
        {"no start code", {0x65, 0x88, 0x84}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZelH264PictureOrder order({});
        EXPECT_FALSE(order.read(c.access_unit).has_value());
    }

    // A picture that is not IDR, read first, has no known order; the next IDR picture has.
    ZelH264PictureOrder order({});
    // Gives the reader the parameter sets without the picture, so that the next picture goes
    // unanswered for want of an IDR picture and not for want of its sets.
    order.read(cut(idr - 3));
    EXPECT_FALSE(order.read(stream.units[1].bytes).has_value());
    EXPECT_EQ(order.read(first).value().order, 0);

    // Cut at every length and with each byte changed, the first units give some answer or none, and then the stream
    // is read on as before.
    const auto sound = read_orders(stream);
    // Each length gives a shortened unit whose last byte is replaced, so every byte of the unit is
    // changed in turn. Length 0 stays empty.
    for (std::size_t length = 0; length <= first.size(); ++length) {
        for (const uint8_t change : {0x00, 0x01, 0x03, 0xff}) {
            std::vector<uint8_t> bytes = cut(length);
            if (!bytes.empty())
                bytes.back() = change;
            ZelH264PictureOrder order({});
            // The answer is not looked at, since a changed byte may well leave a readable picture.
            // What counts is that the whole first unit, with its own sets and IDR picture, then
            // brings the reader back to the right orders.
            order.read(bytes);
            order.read(first);
            for (std::size_t i = 1; i < 4; ++i)
                ASSERT_EQ(order.read(stream.units[i].bytes)->order, sound[i]->order) << length << ' ' << int(change);
        }
    }
}

TEST(H264PictureOrder, ReadsTheParameterSetsOfAnMp4Record)
{
    test_support::TempDir folder;
    const auto [mp4, raw] = make_h264(folder, "");
    const Stream stream = read_stream(mp4);
    ASSERT_GE(stream.configuration.size(), 7u);
    // A record cut inside its parameter sets gives them not; the pictures are then unknown.
    const std::vector<uint8_t> cut(stream.configuration.begin(), stream.configuration.begin() + 9);
    // The record has six bytes up to the number of sequence sets and two for the length of the
    // first, so nine bytes end one byte into that set.
    ZelH264PictureOrder without(cut);
    EXPECT_FALSE(without.read(stream.units[0].bytes).has_value());
    // A length beyond the access unit's end.
    ZelH264PictureOrder order(stream.configuration);
    std::vector<uint8_t> bytes = stream.units[0].bytes;
    // A sample begins with its first unit's length, the highest byte first; 0x7f there makes the
    // length far greater than the sample. The intact sample read afterwards must still be
    // answered.
    bytes[0] = 0x7f;
    EXPECT_FALSE(order.read(bytes).has_value());
    EXPECT_EQ(order.read(stream.units[0].bytes).value().order, 0);

    // Cut at any length, the record gives the pictures their orders or none; changed, it gives any answer but is
    // read within its bounds, as are the samples after it.
    const auto sound = read_orders(stream);
    for (std::size_t length = 0; length < stream.configuration.size(); ++length) {
        ZelH264PictureOrder order({stream.configuration.data(), length});
        for (std::size_t i = 0; i < stream.units.size(); ++i) {
            const auto picture = order.read(stream.units[i].bytes);
            // A cut record may lose a set and with it the answers, but an answer that is given
            // must be the right one.
            if (picture) {
                ASSERT_EQ(picture->order, sound[i]->order) << length << ' ' << i;
            }
        }
    }
    // A view of the array and not a copy, so the array has to live as long as the view is used.
    const auto as_bytes = [](const QByteArray& data) {
        return std::span(reinterpret_cast<const uint8_t*>(data.data()), std::size_t(data.size()));
    };
    const QByteArray record(reinterpret_cast<const char*>(stream.configuration.data()),
                            int(stream.configuration.size()));
    // Changed sets can be readable and still mean something else, so the answers are not compared.
    // The whole stream is read after them, because a false length in a set shows only when slices
    // are read by it.
    test_support::for_each_mutation(record, 500, [&](const QByteArray& mutated) {
        ZelH264PictureOrder order(as_bytes(mutated));
        for (const Unit& unit : stream.units)
            order.read(unit.bytes);
    });
    const QByteArray first(reinterpret_cast<const char*>(stream.units[0].bytes.data()),
                           int(stream.units[0].bytes.size()));
    test_support::for_each_mutation(first, 500, [&](const QByteArray& mutated) {
        ZelH264PictureOrder order(stream.configuration);
        order.read(as_bytes(mutated));
        for (const Unit& unit : stream.units)
            order.read(unit.bytes);
    });
}

TEST(H264PictureOrder, CountsTheOrderOfEachTypeAcrossWrappingFrameNumbers)
{
    const auto twice = [](int shown) { return int64_t(2 * shown); };
    // Offsets of 3 and 5 in turn: a reference frame at absolute frame number m counts e(m), one referred to by none
    // after it e(m) - 1.
    const auto uneven = [](int shown) {
        // The pictures shown at 2m - 1 and 2m both belong to reference frame m. Place 6 gives m =
        // 3, one whole cycle of 8 and 3 more, thus 11; place 5 has the same m and counts one less,
        // thus 10.
        const int m = (shown + 1) / 2;
        return int64_t(8 * (m / 2) + 3 * (m % 2) - (shown % 2));
    };
    const struct {
        const char* name;
        Sps sps;
        bool reordered;                       ///< I P B P B ..., else I P p P p ... with p referred to by none
        bool deltas;                          ///< the slices carry the order in delta_pic_order_cnt[0]
        std::function<int64_t(int)> expected; ///< of the picture shown at that place
    } cases[] = {
        {"type 0", {.order_type = 0}, true, false, twice},
        {"type 1, one offset", {.order_type = 1, .non_ref_offset = -2, .ref_offsets = {4}}, true, false, twice},
        {"type 1, offsets in a cycle",
         {.order_type = 1, .non_ref_offset = -1, .ref_offsets = {3, 5}},
         true,
         false,
         uneven},
        {"type 1, the longest cycle",
         {.order_type = 1, .non_ref_offset = -2, .ref_offsets = std::vector<int64_t>(255, 4)},
         true,
         false,
         twice},
        {"type 1, no deltas",
         {.order_type = 1, .always_zero = true, .non_ref_offset = -2, .ref_offsets = {4}},
         true,
         false,
         twice},
        {"type 1, no cycle, the order in the deltas", {.order_type = 1}, true, true, twice},
        {"type 2", {.order_type = 2}, false, false, [](int shown) { return int64_t(shown == 0 ? 0 : shown + 1); }},
    };
    // The pictures are written in decoding order, while `shown` keeps each one's place in showing
    // order. Expected orders are looked up by that place.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Writer writer;
        std::vector<std::vector<uint8_t>> units{
            joined({writer.write(c.sps), writer.write(Pps{}), writer.write(idr())})};
        std::vector<int> shown{0};
        for (int m = 1; m <= 20; ++m) {
            // 41 pictures: the frame numbers wrap at 16, the order's low bits at 16 too
            const int reference_at = c.reordered ? 2 * m : 2 * m - 1;
            const int other_at = c.reordered ? 2 * m - 1 : 2 * m;
            Slice reference{.frame_num = m % 16, .lsb = 2 * reference_at % 16};
            // A picture referred to by none takes the number after the last reference, and the
            // next reference takes the same number again. With type 2 and m = 1, the reference
            // counts 2 * 1 = 2 and this one 2 * 2 - 1 = 3, shown at places 1 and 2: hence one more
            // than the place.
            Slice other{
                .ref_idc = 0, .slice_type = c.reordered ? 1 : 0, .frame_num = (m + 1) % 16, .lsb = 2 * other_at % 16};
            // Without a cycle the order expected for each frame number is 0, so the difference is
            // the order itself.
            if (c.deltas) {
                reference.delta[0] = 2 * reference_at;
                other.delta[0] = 2 * other_at;
            }
            units.push_back(writer.write(reference));
            units.push_back(writer.write(other));
            shown.push_back(reference_at);
            shown.push_back(other_at);
        }
        ZelH264PictureOrder order({});
        for (std::size_t i = 0; i < units.size(); ++i) {
            const auto picture = order.read(units[i]);
            ASSERT_TRUE(picture.has_value()) << i;
            EXPECT_EQ(picture->order, c.expected(shown[i])) << i;
            // After the IDR picture at 0, references have odd indexes and the others even ones, as
            // they were added in pairs above.
            EXPECT_EQ(picture->referenced, i == 0 || i % 2 == 1) << i;
            EXPECT_EQ(picture->restarts, i == 0) << i;
        }
    }
}

// The marking of references comes last in a slice's header: a picture restarts the order only if all before it is
// passed over rightly, for every kind of slice and parameter set.
TEST(H264PictureOrder, RestartsTheOrderWhereAPictureForgetsAllReferences)
{
    // Each operation with its right number of values, to be passed over one by one. Operation 5
    // stands last, because the check for `forgets` below looks at the last one.
    const std::vector<std::vector<uint64_t>> every_marking{{1, 0}, {2, 0}, {3, 1, 0}, {4, 2}, {6, 1}, {5}};
    // Frame numbers 1 to 15 and 0 again, a picture forgetting at 1 and the next at 1: what the first wrap added to
    // the frame numbers counts no more.
    std::vector<Slice> wrapped;
    std::vector<int64_t> wrapped_orders{0};
    for (int m = 1; m <= 16; ++m) {
        wrapped.push_back({.frame_num = m % 16});
        wrapped_orders.push_back(2 * m);
    }
    // This is the 17th frame, and forgetting sets its order to 0 and its frame number to 0 for
    // those after it. The next, numbered 1, then counts 2 * 1 = 2; with the 16 of the wrap kept it
    // would be 34.
    wrapped.push_back({.frame_num = 1, .mmcos = {{5}}});
    wrapped.push_back({.frame_num = 1});
    wrapped_orders.insert(wrapped_orders.end(), {0, 2});
    // In the monochrome case the fields stand at 12 and 10; forgetting moves both down by 10, to 2
    // and 0, and the picture's order is the lower, 0. The next low bits, 10, must be compared with
    // the top field's 2: a distance of 8 is no wrap. Compared with 0 the distance of 10 would be
    // one, and give -6.
    const struct {
        const char* name;
        Sps sps;
        Pps pps;
        std::vector<Slice> slices; ///< after an IDR one
        std::vector<int64_t> expected;
    } cases[] = {
        {"type 0, 4:2:2 with scaling lists, weighted, lists changed",
         {.profile = 122, .chroma_format = 2, .scaling_lists = true},
         {.l0 = 2, .weighted = true},
         {{.frame_num = 1, .lsb = 6},
          {.frame_num = 2, .lsb = 12, .l0 = 3, .list_changes = {{0, 0}, {1, 2}, {2, 1}}, .mmcos = every_marking},
          {.frame_num = 1, .lsb = 2}},
         {0, 6, 0, 2}},
        {"type 0, monochrome, weighted, the bottom field first in a frame",
         {.profile = 100, .chroma_format = 0},
         {.bottom_present = true, .weighted = true},
         {{.frame_num = 1, .lsb = 12, .delta_bottom = -2, .mmcos = {{5}}}, {.frame_num = 1, .lsb = 10}},
         {0, 0, 10}},
        {"type 0, fields, the bottom one forgetting",
         {.log2_max_lsb = 5, .frame_mbs_only = false},
         {},
         {{.slice_type = 2, .field = 1, .lsb = 1},
          {.frame_num = 1, .field = 0, .lsb = 10},
          {.frame_num = 1, .field = 1, .lsb = 11},
          {.frame_num = 2, .field = 0, .lsb = 19},
          {.frame_num = 2, .field = 1, .lsb = 20, .mmcos = {{5}}},
          {.frame_num = 1, .field = 0, .lsb = 2}},
         {0, 1, 10, 11, 19, 0, 2}},
        {"type 2, 4:4:4 in separate planes with scaling lists, weighted",
         {.profile = 244, .chroma_format = 3, .separate_planes = true, .scaling_lists = true, .order_type = 2},
         {.l0 = 4, .weighted = true},
         {{.frame_num = 1}, {.frame_num = 2, .mmcos = {{1, 0}, {5}}}, {.frame_num = 1}, {.ref_idc = 0, .frame_num = 2}},
         {0, 2, 0, 2, 3}},
        {"type 2, after the frame numbers wrapped", {.order_type = 2}, {}, wrapped, wrapped_orders},
        {"type 1, after the frame numbers wrapped", {.order_type = 1, .ref_offsets = {2}}, {}, wrapped, wrapped_orders},
        {"type 1, a referenced B slice weighted explicitly",
         {.order_type = 1, .ref_offsets = {2}},
         {.bipred = 1},
         {{.frame_num = 1},
          {.slice_type = 6, .frame_num = 2, .l0 = 2, .l1 = 3, .list_changes = {{0, 1}}, .mmcos = every_marking},
          {.frame_num = 1}},
         {0, 2, 0, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Writer writer;
        Slice first = idr();
        // Where the sequence allows fields, the IDR picture is a top field, whose bottom field
        // comes as the first of the case's slices.
        first.field = c.sps.frame_mbs_only ? -1 : 0;
        std::vector<std::vector<uint8_t>> units{
            joined({writer.write(c.sps), writer.write(c.pps), writer.write(first)})};
        for (const Slice& slice : c.slices)
            units.push_back(writer.write(slice));
        ZelH264PictureOrder order({});
        ASSERT_EQ(units.size(), c.expected.size());
        for (std::size_t i = 0; i < units.size(); ++i) {
            const auto picture = order.read(units[i]);
            ASSERT_TRUE(picture.has_value()) << i;
            EXPECT_EQ(picture->order, c.expected[i]) << i;
            // Unit 0 is the IDR picture, which is not among the case's slices, so unit i was
            // written from slice i - 1.
            const bool forgets = i > 0 && !c.slices[i - 1].mmcos.empty() && c.slices[i - 1].mmcos.back()[0] == 5;
            EXPECT_EQ(picture->restarts, i == 0 || forgets) << i;
            EXPECT_EQ(picture->field, !c.sps.frame_mbs_only) << i;
        }
    }
}

TEST(H264PictureOrder, AnswersNothingForAFrameShownBeforeItsIdrPictureAndCountsOnWithoutIt)
{
    // Orders of 4 bits after an IDR picture at 0; the second frame's order bits, damaged, would put it at or before
    // the IDR picture and, wrapping back, count every later order 16 low.
    const struct {
        const char* name;
        std::vector<int> lsbs;
        std::vector<std::optional<int64_t>> expected;
    } cases[] = {
        {"wrapping back below", {4, 14, 8, 12}, {4, std::nullopt, 8, 12}},
        {"at the IDR picture's", {4, 0, 8, 12}, {4, std::nullopt, 8, 12}},
        {"a B-frame between", {4, 2, 8, 6}, {4, 2, 8, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Writer writer;
        ZelH264PictureOrder order({});
        // The order bits have 4 bits by default, so a step of more than 8 is taken as a wrap. From
        // 4 to 14 is a step of 10, which gives 14 - 16 = -2, before the IDR picture. Had the count
        // gone on from there, the next, 8, would come out as -8.
        ASSERT_TRUE(order.read(joined({writer.write(Sps{}), writer.write(Pps{}), writer.write(idr())})));
        for (std::size_t i = 0; i < c.lsbs.size(); ++i) {
            const auto picture = order.read(writer.write(Slice{.frame_num = int(i) + 1, .lsb = c.lsbs[i]}));
            // Both sides are optionals, so a wrong order and an answer where none is due fail
            // alike. The frame numbers go on through the refused picture, as in the whole stream.
            EXPECT_EQ(picture ? std::optional(picture->order) : std::nullopt, c.expected[i]) << i;
        }
    }
}

TEST(H264PictureOrder, PlacesFieldsAloneAndInPairs)
{
    // In the second type 1 case the bottom field lies one before the top: reference frame 1 has 4
    // and 3, and the last pair, referred to by none, has 4 - 2 = 2 and 1. With type 2 both fields
    // of a reference frame have the same order.
    const struct {
        const char* name;
        Sps sps;
        bool referenced_last;          ///< the last pair is referred to
        std::vector<int64_t> expected; ///< of the fields: top, bottom, top, ...
    } cases[] = {
        {"type 0", {.frame_mbs_only = false}, false, {0, 1, 8, 9, 4, 5}},
        {"type 1",
         {.order_type = 1, .non_ref_offset = -2, .top_to_bottom = 1, .ref_offsets = {4}, .frame_mbs_only = false},
         false,
         {0, 1, 4, 5, 2, 3}},
        {"type 1, the bottom field shown first",
         {.order_type = 1, .non_ref_offset = -2, .top_to_bottom = -1, .ref_offsets = {4}, .frame_mbs_only = false},
         false,
         {0, -1, 4, 3, 2, 1}},
        {"type 2", {.order_type = 2, .frame_mbs_only = false}, true, {0, 0, 2, 2, 4, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Writer writer;
        const auto parameter_sets = joined({writer.write(c.sps), writer.write(Pps{})});
        Slice top = idr();
        top.field = 0;
        const std::vector<Slice> fields{
            top,
            {.slice_type = 2, .field = 1, .lsb = 1},
            {.frame_num = 1, .field = 0, .lsb = 8},
            {.frame_num = 1, .field = 1, .lsb = 9},
            {.ref_idc = c.referenced_last ? 2 : 0, .frame_num = 2, .field = 0, .lsb = 4},
            {.ref_idc = c.referenced_last ? 2 : 0, .frame_num = 2, .field = 1, .lsb = 5},
        };
        // Two readers, because both keep count of what they have read: one gets each field as a
        // unit, the other gets pairs. A single reader would meet every field twice.
        ZelH264PictureOrder alone({});
        ZelH264PictureOrder paired({});
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const auto field = writer.write(fields[i]);
            const auto picture = alone.read(i == 0 ? joined({parameter_sets, field}) : field);
            ASSERT_TRUE(picture.has_value()) << i;
            EXPECT_EQ(picture->order, c.expected[i]) << i;
            EXPECT_TRUE(picture->field);
            EXPECT_EQ(picture->idr, i == 0);
            if (i % 2 == 0)
                continue;
            // Both fields in one unit, as a container holds them: the pair is placed by its first field.
            const auto pair =
                joined({i == 1 ? parameter_sets : std::vector<uint8_t>{}, writer.write(fields[i - 1]), field});
            const auto both = paired.read(pair);
            ASSERT_TRUE(both.has_value()) << i;
            // The earlier field is the one with the lower order, which need not be the one decoded
            // first: for 0 and -1 the pair has -1.
            EXPECT_EQ(both->order, std::min(c.expected[i - 1], c.expected[i])) << i;
            EXPECT_EQ(both->idr, i == 1);
            EXPECT_EQ(both->referenced, fields[i].ref_idc != 0);
        }
    }
}

TEST(H264PictureOrder, ReadsSlicesByTheirParameterSetsAsTheyChange)
{
    Writer writer;
    // Lets Writer lay out a slice that names picture set 9, while no unit of the stream contains
    // that set.
    writer.pps[9] = {.id = 9}; // never sent
    const auto sets = joined({writer.write(Sps{.log2_max_lsb = 5}), writer.write(Pps{}),
                              writer.write(Sps{.id = 31, .log2_max_frame_num = 8, .order_type = 2}),
                              writer.write(Pps{.id = 255, .sps = 31, .redundant = true})});
    const auto key = [](int pps, uint64_t id) {
        Slice slice = idr(pps);
        slice.idr_pic_id = id;
        return slice;
    };
    // The entries are written from top to bottom. Where the first sets are written again near the
    // end, the slices above them already have the old layout and those below get the new one, so
    // moving an entry changes its bytes.
    const struct {
        const char* name;
        std::vector<uint8_t> access_unit;
        std::optional<int64_t> expected;
    } units[] = {
        {"four slices of an IDR picture",
         joined({sets, writer.write(idr()), writer.write(idr()), writer.write(idr()), writer.write(idr())}), 0},
        {"two slices",
         joined({writer.write(Slice{.frame_num = 1, .lsb = 4}), writer.write(Slice{.frame_num = 1, .lsb = 4})}), 4},
        {"parameter sets alone", sets, std::nullopt},
        {"the first slice's parameter set missing",
         joined(
             {writer.write(Slice{.pps = 9, .frame_num = 2, .lsb = 8}), writer.write(Slice{.frame_num = 2, .lsb = 8})}),
         8},
        {"an IDR picture of the other sets", writer.write(key(255, 1)), 0},
        {"a picture and its redundant copy",
         joined({writer.write(Slice{.pps = 255, .frame_num = 1}),
                 writer.write(Slice{.pps = 255, .frame_num = 1, .redundant = 1})}),
         2},
        {"a redundant copy alone", writer.write(Slice{.pps = 255, .frame_num = 2, .redundant = 1}), std::nullopt},
        {"the next picture after it", writer.write(Slice{.pps = 255, .frame_num = 2}), 4},
        // A sequence set sent again with other lengths of frame_num and of the order: the slices after it are read
        // with the new ones.
        {"the first sets changed, and an IDR picture of them",
         joined({writer.write(Sps{.log2_max_frame_num = 10, .log2_max_lsb = 10}), writer.write(Pps{}),
                 writer.write(key(0, 2))}),
         0},
        {"a picture of the changed sets", writer.write(Slice{.frame_num = 1, .lsb = 300}), 300},
    };
    // One reader for all units: each expected order depends on those before. The redundant copy
    // alone has no answer, and the picture after it, with the same frame number 2, still counts 2
    // * 2 = 4. The last order, 300, would not fit in the 5 bits of the first sequence set.
    ZelH264PictureOrder order({});
    for (const auto& unit : units) {
        SCOPED_TRACE(unit.name);
        const auto picture = order.read(unit.access_unit);
        ASSERT_EQ(picture.has_value(), unit.expected.has_value());
        if (picture) {
            EXPECT_EQ(picture->order, *unit.expected);
        }
    }
}

TEST(H264PictureOrder, AnswersNothingForValuesOutOfTheirRanges)
{
    // The reference picture after the IDR one; with order type 0 its low bits make its order 2,
    // the `expected` that most cases leave as it is.
    const Slice next{.frame_num = 1, .lsb = 2};
    // The greatest signed 32-bit value, written as an Exp-Golomb code with 31 leading zeros. Frame
    // 1 adds just one offset of the cycle, so the order in that case is this value itself; the
    // bottom field lies still further on and does not lower it.
    const std::vector<int64_t> widest(255, (int64_t(1) << 31) - 1);
    const struct {
        const char* name;
        Sps sps;
        Pps pps;
        Slice second;
        bool answered; ///< the IDR picture and the next
        int64_t expected = 2;
    } cases[] = {
        {"the largest ids", {.id = 31}, {.id = 255, .sps = 31}, {.pps = 255, .frame_num = 1, .lsb = 2}, true},
        {"the longest numbers", {.log2_max_frame_num = 16, .log2_max_lsb = 16}, {}, next, true},
        {"the longest cycle of the widest offsets",
         {.order_type = 1, .non_ref_offset = -widest[0], .top_to_bottom = widest[0], .ref_offsets = widest},
         {},
         next,
         true,
         widest[0]},
        {"8 slice groups in a map", {}, {.slice_groups = 8, .map_type = 6}, next, true},
        {"the most references, changes and markings",
         {},
         {.l0 = 32, .weighted = true},
         {.frame_num = 1,
          .lsb = 2,
          .l0 = 32,
          .list_changes = std::vector<std::pair<int, int>>(32, {0, 1}),
          .mmcos = std::vector<std::vector<uint64_t>>(66, {1, 0})},
         true},
        {"a sequence set id of 32", {.id = 32}, {.sps = 32}, next, false},
        {"frame_num of 17 bits", {.log2_max_frame_num = 17}, {}, next, false},
        {"an order count of 17 bits", {.log2_max_lsb = 17}, {}, next, false},
        {"order type 3", {.order_type = 3}, {}, next, false},
        {"a cycle of 256 frames", {.order_type = 1, .ref_offsets = std::vector<int64_t>(256, 2)}, {}, next, false},
        {"a cycle longer than its set", {.order_type = 1, .ref_offsets = {2}, .cycle = 4000000000}, {}, next, false},
        {"chroma format 4", {.profile = 100, .chroma_format = 4}, {}, next, false},
        {"15 bits a sample", {.profile = 100, .bit_depth = 15}, {}, next, false},
        {"a scaling step of 128", {.profile = 100, .scaling_lists = true, .scaling_step = 128}, {}, next, false},
        {"a picture set id of 256", {}, {.id = 256}, {.pps = 256, .frame_num = 1}, false},
        {"9 slice groups", {}, {.slice_groups = 9}, next, false},
        {"slice group map type 7", {}, {.slice_groups = 2, .map_type = 7}, next, false},
        {"33 references by default", {}, {.l0 = 33}, next, false},
        {"weighted bi-prediction of type 3", {}, {.bipred = 3}, next, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Writer writer;
        const auto sets = joined({writer.write(c.sps), writer.write(c.pps)});
        const auto first = writer.write(idr(c.pps.id));
        ZelH264PictureOrder order({});
        // A set with one value out of range is refused as a whole. An IDR slice has no use for the
        // 33 references of its picture set, for example, and yet gets no answer.
        EXPECT_EQ(order.read(joined({sets, first})).has_value(), c.answered);
        const auto second = order.read(writer.write(c.second));
        ASSERT_EQ(second.has_value(), c.answered);
        if (c.answered) {
            EXPECT_EQ(second->order, c.expected);
        }
    }

    // Slices out of range after a sound IDR picture.
    const struct {
        const char* name;
        Slice slice;
    } slices[] = {
        {"slice type 10", {.slice_type = 10, .frame_num = 1, .lsb = 2}},
        {"a picture set not sent", {.pps = 1, .frame_num = 1, .lsb = 2}},
        {"33 references", {.frame_num = 1, .lsb = 2, .l0 = 33}},
        {"a reference list change of type 6", {.frame_num = 1, .lsb = 2, .list_changes = {{6, 0}}}},
        {"a reference list changed without end",
         {.frame_num = 1, .lsb = 2, .list_changes = std::vector<std::pair<int, int>>(200, {0, 1})}},
        {"a marking of type 7", {.frame_num = 1, .lsb = 2, .mmcos = {{7}}}},
        {"markings without end", {.frame_num = 1, .lsb = 2, .mmcos = std::vector<std::vector<uint64_t>>(200, {1, 0})}},
        {"an IDR picture id of 65536", {.nal_type = 5, .ref_idc = 3, .slice_type = 7, .idr_pic_id = 65536}},
    };
    for (const auto& c : slices) {
        SCOPED_TRACE(c.name);
        Writer writer;
        writer.pps[1] = {.id = 1};
        ZelH264PictureOrder order({});
        ASSERT_TRUE(order.read(joined({writer.write(Sps{}), writer.write(Pps{}), writer.write(idr())})).has_value());
        // The refused slice must leave no trace: the picture after it has frame number 1 and is
        // placed from the IDR picture as if nothing had come between.
        EXPECT_FALSE(order.read(writer.write(c.slice)).has_value());
        EXPECT_EQ(order.read(writer.write(next)).value().order, 2);
    }
}

// Offsets of order type 1 as wide as they go, with frame numbers wrapping at every other picture, carry the orders
// towards the end of 64 bits within a few pictures; what a group's orders are reckoned with must stay far inside.
TEST(H264PictureOrder, AnswersNothingForOrdersFarBeyondAnyEncodersAndReadsOnAfterTheNextIdrPicture)
{
    const int64_t widest = (int64_t(1) << 31) - 1;
    Writer writer;
    // All offsets are equal, so a reference frame's order is its count of frames times the offset,
    // whatever its place in the cycle.
    const Sps sps{.log2_max_frame_num = 16, .order_type = 1, .ref_offsets = std::vector<int64_t>(255, widest)};
    ZelH264PictureOrder order({});
    ASSERT_TRUE(order.read(joined({writer.write(sps), writer.write(Pps{}), writer.write(idr())})).has_value());
    // The orders grow by about 2^47 a wrap.
    std::vector<int> answered;
    // Frame numbers go 32768, 1, 32768, 1, and each fall back to 1 adds 65536 frames. The first
    // four pictures are frames 32768, 65537, 98304 and 131073, with orders near 2^46, 2^47, 1.5 *
    // 2^47 and 2^48.
    for (int i = 1; i <= 12; ++i) {
        const auto picture = order.read(writer.write(Slice{.frame_num = i % 2 == 1 ? 0x8000 : 1}));
        if (picture) {
            answered.push_back(i);
            EXPECT_LE(picture->order, ZelH264PictureOrder::largest_order) << i;
        }
    }
    // The fourth order is the first to be refused, and the eight pictures after it get no answer
    // either: nothing but an IDR picture starts the count again.
    EXPECT_EQ(answered, (std::vector<int>{1, 2, 3}));
    ASSERT_TRUE(order.read(writer.write(idr())).has_value());
    const auto next = order.read(writer.write(Slice{.frame_num = 1}));
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->order, widest);
}

// A picture's frame_num follows the last reference picture's, also where it wraps, or repeats it in the second field
// of a reference frame; one that jumps past it or repeats it in a frame tells a reference picture lost between them,
// as an IDR picture lost at the start of a group, unless the sequence allows gaps.
TEST(H264PictureOrder, TellsAFrameNumberThatJumpsPastTheLastReferencePicture)
{
    struct Picture {
        int frame_num;
        bool referenced;
        bool jumps;
        int field = -1;
    };
    std::vector<Picture> wrapping;
    // 1 to 15, then 0 and 1, so the step from 15 to 0 has to count as following on.
    for (int i = 1; i <= 17; ++i)
        wrapping.push_back({i % 16, true, false});
    // A number is compared with that of the last reference picture, not of the last picture: with
    // 1 referred to by none, a reference numbered 1 still follows the IDR picture's 0. After
    // reference 1 a 3 jumps, and 4 then follows 3. A second 1 is a jump in a frame, but not in the
    // other field of the same frame.
    const struct {
        const char* name;
        bool gaps_allowed;
        std::vector<Picture> pictures;
    } cases[] = {
        {"whole, with pictures no other refers to", false, {{1, true, false}, {2, false, false}, {2, true, false}}},
        {"wrapping", false, wrapping},
        {"a reference picture lost", false, {{1, true, false}, {3, true, true}, {4, false, false}}},
        {"a picture no other refers to lost", false, {{1, false, false}, {1, true, false}, {2, true, false}}},
        {"an IDR picture lost after a group", false, {{1, true, false}, {2, true, false}, {1, true, true}}},
        {"an IDR picture lost after a group ending on 1", false, {{1, true, false}, {1, true, true}}},
        {"fields of reference frames", false, {{1, true, false, 0}, {1, true, false, 1}, {2, true, false, 0}}},
        {"gaps allowed", true, {{1, true, false}, {3, true, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Writer writer;
        ZelH264PictureOrder order({});
        // Allowing fields lets the same sequence carry both frames and fields. With order type 2
        // the slices need no order values, so the frame number is all that differs between cases.
        const Sps sps{.order_type = 2, .frame_mbs_only = false, .gaps_allowed = c.gaps_allowed};
        const auto first = order.read(joined({writer.write(sps), writer.write(Pps{}), writer.write(idr())}));
        ASSERT_TRUE(first.has_value());
        EXPECT_FALSE(first->frame_num_jumps);
        for (std::size_t i = 0; i < c.pictures.size(); ++i) {
            const Picture& p = c.pictures[i];
            const auto read = order.read(
                writer.write(Slice{.ref_idc = p.referenced ? 2 : 0, .frame_num = p.frame_num, .field = p.field}));
            ASSERT_TRUE(read.has_value()) << i;
            // A jump is told beside the order and does not take it away: the picture is answered
            // in every case here.
            EXPECT_EQ(read->frame_num_jumps, p.jumps) << i;
        }
    }
    // After a seek, the first picture read has nothing to follow.
    Writer writer;
    ZelH264PictureOrder order({});
    ASSERT_TRUE(order.read(joined({writer.write(Sps{.order_type = 2}), writer.write(Pps{}), writer.write(idr())})));
    // With true, a picture that is not IDR is answered at once, unlike after the plain restart in
    // the test above. It has number 9, but no reference picture before it to jump from.
    order.restart(true);
    const auto after_seek = order.read(writer.write(Slice{.frame_num = 9}));
    ASSERT_TRUE(after_seek.has_value());
    EXPECT_FALSE(after_seek->frame_num_jumps);
}

TEST(H264PictureOrder, ReadsOnSoundlyAfterDamagedUnits)
{
    // A stream of x264's and one of fields with every kind of order count, mended from the next IDR picture on.
    test_support::TempDir folder;
    // The keyint of 5 overrides the 25 of make_h264, which keeps the part before the second IDR
    // picture short; each unit of that part is damaged many times over.
    const auto [mp4, raw] = make_h264(folder, "-x264-params keyint=5:scenecut=0");
    std::vector<std::vector<std::vector<uint8_t>>> streams;
    // The reference holds until the next emplace_back, which may move the streams. It is last used
    // before that, as `crafted` is in each turn below.
    auto& encoded = streams.emplace_back();
    for (const Unit& unit : read_stream(raw).units)
        encoded.push_back(unit.bytes);
    for (const int type : {0, 1, 2}) {
        Writer writer;
        const Sps sps{.profile = 100,
                      .scaling_lists = true,
                      .order_type = type,
                      .non_ref_offset = -2,
                      .top_to_bottom = 1,
                      .ref_offsets = {3, 5, -1, 2},
                      .frame_mbs_only = false};
        auto& crafted = streams.emplace_back();
        for (int group = 0; group < 2; ++group) {
            Slice top = idr();
            top.field = 0;
            // Each group begins with a whole IDR frame in one unit, its two fields and its sets
            // together, and has another id than the group before.
            top.idr_pic_id = uint64_t(group);
            crafted.push_back(joined({writer.write(sps), writer.write(Pps{.bottom_present = true, .weighted = true}),
                                      writer.write(top), writer.write(Slice{.slice_type = 2, .field = 1, .lsb = 1})}));
            for (int m = 1; m < 6; ++m) {
                // With type 0 the references have orders 8, 16, 24 and the pictures between them
                // 4, 12, 20. Their low bits are 8, 0, 8 and 4, 12, 4, so the higher part changes
                // with every second reference and has to be carried over rightly.
                crafted.push_back(writer.write(Slice{.frame_num = m, .lsb = 8 * m % 16, .delta_bottom = 1}));
                crafted.push_back(writer.write(Slice{.ref_idc = type == 2 ? 1 : 0,
                                                     .slice_type = type == 2 ? 0 : 1,
                                                     .frame_num = m + 1,
                                                     .lsb = (8 * m - 4) % 16}));
            }
        }
    }
    for (const auto& stream : streams) {
        // The orders of the undamaged stream, read once from its start, are the measure for all
        // damaged readings.
        const auto sound = [&] {
            ZelH264PictureOrder order({});
            std::vector<std::optional<ZelH264PictureOrder::Picture>> pictures;
            for (const auto& unit : stream)
                pictures.push_back(order.read(unit));
            return pictures;
        }();
        // The stream's IDR pictures, each of which sends its parameter sets again.
        std::vector<std::size_t> keys;
        for (std::size_t i = 0; i < sound.size(); ++i) {
            ASSERT_TRUE(sound[i].has_value()) << i;
            if (sound[i]->idr)
                keys.push_back(i);
        }
        ASSERT_GE(keys.size(), 2u);
        // Damage goes into each unit before the second IDR picture. Behind that picture, whose
        // unit brings its own sets, no trace of it may remain.
        for (std::size_t damaged = 0; damaged < keys[1]; ++damaged) {
            const QByteArray bytes(reinterpret_cast<const char*>(stream[damaged].data()), int(stream[damaged].size()));
            // Each changed unit gets a new reader and the whole stream around it, so the damage
            // falls on a reader in the state that the units before left it in.
            test_support::for_each_mutation(bytes, 300, [&](const QByteArray& mutated) {
                ZelH264PictureOrder order({});
                for (std::size_t i = 0; i < stream.size(); ++i) {
                    const auto picture = i == damaged ? order.read({reinterpret_cast<const uint8_t*>(mutated.data()),
                                                                    std::size_t(mutated.size())})
                                                      : order.read(stream[i]);
                    // What is answered between the damage and the second IDR picture is left open;
                    // from there on all must agree. A failed ASSERT leaves this lambda alone, not
                    // the test.
                    if (i >= keys[1]) {
                        ASSERT_TRUE(picture.has_value()) << i;
                        ASSERT_EQ(picture->order, sound[i]->order) << i;
                    }
                }
            });
        }
    }
}
