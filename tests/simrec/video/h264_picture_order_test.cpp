#include "simrec/video/av_types.h"
#include "simrec/video/h264_picture_order.h"
#include "support/files.h"
#include "support/programs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

struct Unit {
    std::vector<uint8_t> bytes;
    int64_t pts = 0;
};

struct Stream {
    std::vector<uint8_t> configuration;
    std::vector<Unit> units; ///< in decoding order
};

/// The packets of a file's first stream, as libavformat reads them.
Stream read_stream(const QString& path)
{
    Stream stream;
    AVFormatContext* context = nullptr;
    EXPECT_EQ(avformat_open_input(&context, path.toUtf8().constData(), nullptr, nullptr), 0);
    const av::Input input(context);
    if (!context)
        return stream;
    const AVCodecParameters& parameters = *context->streams[0]->codecpar;
    stream.configuration.assign(parameters.extradata, parameters.extradata + parameters.extradata_size);
    const av::Packet packet(av_packet_alloc());
    while (av_read_frame(context, packet.get()) >= 0) {
        if (packet->stream_index == 0)
            stream.units.push_back({{packet->data, packet->data + packet->size}, packet->pts});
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
    auto made = test_support::run_program("ffmpeg", QString("-v error -y -f lavfi -i testsrc2=s=192x108:r=25:d=4 -c:v "
                                                            "libx264 -g 25 -sc_threshold 0 -pix_fmt yuv420p %1")
                                                            .arg(options)
                                                            .split(' ', Qt::SkipEmptyParts) +
                                                        QStringList{mp4});
    EXPECT_EQ(made.exit_code, 0) << made.errors.constData();
    made = test_support::run_program(
        "ffmpeg", {"-v", "error", "-y", "-i", mp4, "-c", "copy", "-bsf:v", "h264_mp4toannexb", "-f", "h264", raw});
    EXPECT_EQ(made.exit_code, 0) << made.errors.constData();
    return {mp4, raw};
}

std::vector<std::optional<ZelH264PictureOrder::Picture>> read_orders(const Stream& stream)
{
    ZelH264PictureOrder order(stream.configuration);
    std::vector<std::optional<ZelH264PictureOrder::Picture>> pictures;
    for (const Unit& unit : stream.units)
        pictures.push_back(order.read(unit.bytes));
    return pictures;
}

/// Writes the bits of a unit's payload, with its trailing bits, and the emulation-prevention bytes that keep start
/// codes out of it.
class BitWriter {
public:
    void bits(uint32_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i)
            bit((value >> i) & 1);
    }
    void ue(uint32_t value)
    {
        const uint64_t code = uint64_t(value) + 1;
        int length = 0;
        while ((code >> length) > 1)
            ++length;
        bits(0, length);
        for (int i = length; i >= 0; --i)
            bit(uint32_t(code >> i) & 1);
    }
    void se(int32_t value) { ue(value > 0 ? uint32_t(2 * value - 1) : uint32_t(-2 * int64_t(value))); }

    /// A unit with a start code before it.
    std::vector<uint8_t> unit(uint8_t header)
    {
        bit(1);
        while (used_ != 0)
            bit(0);
        std::vector<uint8_t> out = {0, 0, 0, 1, header};
        int zeros = 0;
        for (const uint8_t byte : bytes_) {
            if (zeros >= 2 && byte <= 3) {
                out.push_back(3);
                ++escaped;
                zeros = 0;
            }
            out.push_back(byte);
            zeros = byte == 0 ? zeros + 1 : 0;
        }
        bytes_.clear();
        return out;
    }

    int escaped = 0; ///< emulation-prevention bytes written

private:
    void bit(uint32_t value)
    {
        if (used_ == 0)
            bytes_.push_back(0);
        bytes_.back() |= uint8_t(value << (7 - used_));
        used_ = (used_ + 1) % 8;
    }

    std::vector<uint8_t> bytes_;
    int used_ = 0;
};

/// One picture of a made stream, in decoding order.
struct Made {
    char type;      ///< 'I' for IDR, 'i' another I, 'P' or 'B'
    bool reference; ///< nal_ref_idc not 0
    uint32_t frame_num;
    uint32_t order_lsb = 0; ///< for order type 0
    bool restarts = false;  ///< memory_management_control_operation 5
    int64_t order = 0;      ///< expected
};

/// Baseline sequence and picture parameter sets with 4 bits of `frame_num`, and a slice header for each picture, whose
/// first macroblock's number has 23 zeros in its code, so that every slice header is escaped.
std::vector<std::vector<uint8_t>> make_stream(int order_type, const std::vector<Made>& pictures, int& escaped)
{
    BitWriter writer;
    std::vector<std::vector<uint8_t>> units;
    writer.bits(66, 8); // baseline
    writer.bits(0, 8);
    writer.bits(30, 8);
    writer.ue(0); // seq_parameter_set_id
    writer.ue(0); // log2_max_frame_num_minus4
    writer.ue(uint32_t(order_type));
    if (order_type == 0) {
        writer.ue(0); // log2_max_pic_order_cnt_lsb_minus4: the lsb wraps at 16
    } else if (order_type == 1) {
        writer.bits(0, 1); // delta_pic_order_always_zero_flag
        writer.se(-2);     // offset_for_non_ref_pic
        writer.se(0);      // offset_for_top_to_bottom_field
        writer.ue(1);      // num_ref_frames_in_pic_order_cnt_cycle
        writer.se(4);      // offset_for_ref_frame[0]
    }
    writer.ue(1);      // max_num_ref_frames
    writer.bits(0, 1); // gaps_in_frame_num_value_allowed_flag
    writer.ue(0);      // pic_width_in_mbs_minus1
    writer.ue(0);      // pic_height_in_map_units_minus1
    writer.bits(1, 1); // frame_mbs_only_flag
    writer.bits(1, 1); // direct_8x8_inference_flag
    writer.bits(0, 2); // no cropping, no VUI
    units.push_back(writer.unit(0x67));
    writer.ue(0);      // pic_parameter_set_id
    writer.ue(0);      // seq_parameter_set_id
    writer.bits(0, 2); // CAVLC, no bottom field order
    writer.ue(0);      // one slice group
    writer.ue(0);      // num_ref_idx_l0_default_active_minus1
    writer.ue(0);      // num_ref_idx_l1_default_active_minus1
    writer.bits(0, 3); // no weighted prediction
    writer.se(0);
    writer.se(0);
    writer.se(0);
    writer.bits(0, 3); // deblocking control, constrained intra, redundant_pic_cnt
    units.push_back(writer.unit(0x68));
    for (const Made& picture : pictures) {
        const bool idr = picture.type == 'I';
        writer.ue((1u << 23) - 1); // first_mb_in_slice
        writer.ue(picture.type == 'P' ? 5 : picture.type == 'B' ? 6 : 7);
        writer.ue(0);
        writer.bits(picture.frame_num, 4);
        if (idr)
            writer.ue(0);
        if (order_type == 0)
            writer.bits(picture.order_lsb, 4);
        else if (order_type == 1)
            writer.se(0); // delta_pic_order_cnt[0]
        if (picture.type == 'B')
            writer.bits(1, 1); // direct_spatial_mv_pred_flag
        if (picture.type == 'P' || picture.type == 'B') {
            writer.bits(0, 1); // num_ref_idx_active_override_flag
            writer.bits(0, 1); // ref_pic_list_modification_flag_l0
        }
        if (picture.type == 'B')
            writer.bits(0, 1); // ref_pic_list_modification_flag_l1
        if (picture.reference && idr) {
            writer.bits(0, 2);
        } else if (picture.reference) {
            writer.bits(picture.restarts ? 1 : 0, 1);
            if (picture.restarts) {
                writer.ue(1); // unmark a short-term picture, then
                writer.ue(0);
                writer.ue(5); // unmark all
                writer.ue(0); // end
            }
        }
        writer.se(0); // slice_qp_delta
        const uint8_t header = uint8_t((picture.reference ? 0x60 : 0) | (idr ? 5 : 1));
        units.push_back(writer.unit(header));
    }
    escaped = writer.escaped;
    return units;
}

} // namespace

TEST(H264PictureOrder, CountsTheOrderOfEachTypeAcrossWrapsAndRestarts)
{
    // I0 P2 B1 P4 B3 ... in decoding order, frame_num wrapping at 16, and for order type 0, its lsb at 16 as well.
    std::vector<Made> type0 = {{'I', true, 0, 0, false, 0}};
    std::vector<Made> type1 = {{'I', true, 0, 0, false, 0}};
    for (uint32_t n = 1; n <= 20; ++n) {
        const int64_t p = 4 * n;
        type0.push_back({'P', true, n % 16, uint32_t(p % 16), false, p});
        type0.push_back({'B', false, (n + 1) % 16, uint32_t((p - 2) % 16), false, p - 2});
        type1.push_back({'P', true, n % 16, 0, false, p});
        type1.push_back({'B', false, (n + 1) % 16, 0, false, p - 2});
    }
    // Type 2 has no B-frames; pictures that none refers to lie one before the next reference one.
    std::vector<Made> type2 = {{'I', true, 0, 0, false, 0}};
    for (uint32_t n = 1; n <= 20; ++n) {
        type2.push_back({'P', false, n % 16, 0, false, 2 * n - 1});
        type2.push_back({'P', true, n % 16, 0, false, 2 * n});
    }
    // A picture whose marking forgets all references counts as 0, and those after it count from it.
    std::vector<Made> restarted = {{'I', true, 0, 0, false, 0},
                                   {'P', true, 1, 2, false, 2},
                                   {'P', true, 2, 4, true, 0},
                                   {'P', true, 1, 2, false, 2},
                                   {'B', false, 2, 1, false, 1}};
    std::vector<Made> type1_restarted = {{'I', true, 0, 0, false, 0},
                                         {'P', true, 1, 0, false, 4},
                                         {'P', true, 2, 0, true, 0},
                                         {'P', true, 1, 0, false, 4},
                                         {'B', false, 2, 0, false, 2}};
    const struct {
        const char* name;
        int order_type;
        const std::vector<Made>& pictures;
    } cases[] = {
        {"order type 0", 0, type0},
        {"order type 1", 1, type1},
        {"order type 2", 2, type2},
        {"order type 0, restarted", 0, restarted},
        {"order type 1, restarted", 1, type1_restarted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int escaped = 0;
        const auto units = make_stream(c.order_type, c.pictures, escaped);
        EXPECT_GE(escaped, int(c.pictures.size()));
        ZelH264PictureOrder order({});
        std::vector<uint8_t> first = units[0];
        first.insert(first.end(), units[1].begin(), units[1].end());
        EXPECT_FALSE(order.read(first).has_value());
        for (std::size_t i = 0; i < c.pictures.size(); ++i) {
            const auto picture = order.read(units[i + 2]);
            ASSERT_TRUE(picture.has_value()) << i;
            EXPECT_EQ(picture->order, c.pictures[i].order) << i;
            EXPECT_EQ(picture->referenced, c.pictures[i].reference) << i;
            EXPECT_EQ(picture->restarts, c.pictures[i].type == 'I' || c.pictures[i].restarts) << i;
        }
    }
}

TEST(H264PictureOrder, PlacesThePicturesAsTheirStampsDo)
{
    const struct {
        const char* name;
        const char* options;
        bool reordered;
    } cases[] = {
        {"B-frames in a pyramid, order type 0", "", true},
        {"no B-frames, order type 2", "-bf 0", false},
        {"B-frames referred to by none, order type 0", "-bf 2 -x264-params b-pyramid=none", true},
        {"interlaced frames of field pairs in macroblocks", "-flags +ildct+ilme", true},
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
        int group = -1;
        for (const auto& picture : pictures) {
            ASSERT_TRUE(picture.has_value());
            EXPECT_FALSE(picture->field);
            group += picture->restarts ? 1 : 0;
            keys.emplace_back(group, picture->order);
        }
        EXPECT_TRUE(pictures.front()->idr);
        EXPECT_EQ(group, 3);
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
    EXPECT_FALSE(order.read(stream.units[5].bytes).has_value());
    EXPECT_EQ(order.read(stream.units[0].bytes).value().order, 0);
    EXPECT_TRUE(order.read(stream.units[1].bytes).has_value());
}

TEST(H264PictureOrder, AnswersNothingForDamagedUnitsAndNeverReadsBeyondThem)
{
    test_support::TempDir folder;
    const auto [mp4, raw] = make_h264(folder, "");
    const Stream stream = read_stream(raw);
    ASSERT_GE(stream.units.size(), 4u);
    const std::vector<uint8_t>& first = stream.units[0].bytes; // delimiter, parameter sets, SEI, IDR slice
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
    std::vector<uint8_t> zero_sequence_set = first;
    std::fill(zero_sequence_set.begin() + sps + 1, zero_sequence_set.begin() + sps + 6, 0);
    const auto cut = [&](std::size_t length) { return std::vector<uint8_t>(first.begin(), first.begin() + length); };
    std::vector<uint8_t> endless_code = cut(idr + 1);
    endless_code.insert(endless_code.end(), 40, 0x00);
    endless_code.push_back(0x80);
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
    order.read(cut(idr - 3));
    EXPECT_FALSE(order.read(stream.units[1].bytes).has_value());
    EXPECT_EQ(order.read(first).value().order, 0);

    // Cut at every length and with each byte changed, the first units give some answer or none, and then the stream
    // is read on as before.
    const auto sound = read_orders(stream);
    for (std::size_t length = 0; length <= first.size(); ++length) {
        for (const uint8_t change : {0x00, 0x01, 0x03, 0xff}) {
            std::vector<uint8_t> bytes = cut(length);
            if (!bytes.empty())
                bytes.back() = change;
            ZelH264PictureOrder order({});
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
    ZelH264PictureOrder without(cut);
    EXPECT_FALSE(without.read(stream.units[0].bytes).has_value());
    // A length beyond the access unit's end.
    ZelH264PictureOrder order(stream.configuration);
    std::vector<uint8_t> bytes = stream.units[0].bytes;
    bytes[0] = 0x7f;
    EXPECT_FALSE(order.read(bytes).has_value());
    EXPECT_EQ(order.read(stream.units[0].bytes).value().order, 0);
}
