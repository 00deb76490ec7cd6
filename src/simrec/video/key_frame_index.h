#pragma once

#include "simrec/video/av_types.h"
#include "simrec/video/h264_picture_order.h"

#include <QString>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

/// The key frames of one stream of a file, found by reading the file's packets once, without decoding, on a thread
/// of its own. For demuxers that know key frames only as far as they have read: with the place of each in the file,
/// a seek goes straight to the right one instead of searching the file by its stamps.
///
/// What the scan has found is answered while it goes on; a key frame counts as known once the scan has passed its
/// stamp. An entry costs 48 bytes, so that even an hour of key frames only is little memory; where frames are counted,
/// each frame costs a byte more.
class ZelKeyFrameIndex {
public:
    struct KeyFrame {
        int64_t pts = 0;      ///< in the stream's time base, as the demuxer gives it
        int64_t position = 0; ///< of the packet in the file, for a seek by bytes
        int64_t decoded = 0;  ///< counted: the pictures before it in decoding order
        /// The stamp that the demuxer gives the key frame's own packet where `pts` is not it, as in raw MPEG video:
        /// there a key frame has only a decoding stamp, and `pts` is the first stamp shown from it on, those of the
        /// B-frames of an open group before it being those of frames that it cannot decode; else INT64_MIN.
        int64_t read_stamp = INT64_MIN;
        /// Raw MPEG video: how long the frames shown before it last, by the lengths that the parser gives their
        /// packets, which count the fields that each picture repeats, in the stream's time base; else INT64_MIN.
        int64_t shown_ticks = INT64_MIN;
        int64_t shown_frames = 0; ///< raw MPEG video: the frames shown before it
    };

    /// How a key frame is known: by its packet's stamp, or, in an H.264 stream whose packets carry no stamps, as a
    /// raw one's do, by the number of frames shown before it, counting those that the stream lacks (see
    /// `await_place`). Counted, only IDR pictures are key frames: no frame after
    /// one is shown before it, so that its place among the frames shown is its place in the stream. One frame to a
    /// packet: a stream with pictures of single fields is not counted, nor one whose first picture is no IDR one.
    /// Counted, the scan also reads the order in which the pictures are shown (see `await_place`).
    enum class Order { stamps, frame_count };

    /// How many key frames are held at most: all of an hour at 60 frames a second of key frames alone. Beyond it, as
    /// in a crafted file of millions of tiny pictures, every other one held is let go, and from then on only every
    /// other one found is held, and so on, so that they stay spread evenly over the stream within about 12 MiB. A seek
    /// then decodes from a key frame further before its target, landing on it all the same.
    static constexpr std::size_t default_held_limit = 256 * 1024;

    /// Starts reading the file; the stream is known by its place among the file's streams and its id in the
    /// container (`AVStream::id`), which must both match. With `length` at 0 or above, no more than the file's first
    /// `length` bytes are read, however long its writer makes it meanwhile.
    ZelKeyFrameIndex(const QString& path, int stream_index, int stream_id, Order order = Order::stamps,
                     std::size_t held_limit = default_held_limit, int64_t length = -1);
    /// Stops the scan without waiting for it to reach the end.
    ~ZelKeyFrameIndex();
    /// Before the first wait: the waits below for the scan give up once `leaving` is true, as where the replay that
    /// waits is being stopped or closed while the scan waits for the read through an unwritten tail. What they
    /// answer then is what the scan has found so far.
    void give_up_waits_while(std::function<bool()> leaving) { leaving_ = std::move(leaving); }
    ZelKeyFrameIndex(const ZelKeyFrameIndex&) = delete;
    ZelKeyFrameIndex& operator=(const ZelKeyFrameIndex&) = delete;

    /// The last key frame with a stamp at or before `pts`. Empty while the scan has not passed the stamp, beyond the
    /// last frame that the scan read, when no key frame comes before it, or when the file's stamps do not order its
    /// key frames.
    std::optional<KeyFrame> at_or_before(int64_t pts) const;
    /// Raw MPEG video that lost pictures: once the scan has read the whole file, the last key frame, for a `pts`
    /// beyond the last frame. The demuxer searches by the parser's stamps, which those lost make early. Else empty.
    std::optional<KeyFrame> last_after_lost(int64_t pts) const;
    /// The first key frame with a stamp at or after `pts` that the scan has found. Empty while the scan has found none
    /// there yet, and when the file's stamps do not order its key frames.
    std::optional<KeyFrame> at_or_after(int64_t pts) const;
    /// Waits until the scan has passed `pts` or has ended, then the last key frame found at or before it, also where
    /// the scan ended before it: for counted key frames, where no search of the demuxer's could do better than the
    /// last one found. Empty only when none is found before it or the scan gave up.
    std::optional<KeyFrame> await_at_or_before(int64_t pts) const;
    /// Waits until the scan has passed `pts`, but no longer than `longest`, and not at all where, at the pace at which
    /// it has read the stream so far, it would not pass it in that time; then as `at_or_before`.
    std::optional<KeyFrame> await_at_or_before(int64_t pts, std::chrono::steady_clock::duration longest) const;
    /// For counted key frames: the place among the frames shown of the picture that the packet at `decoded` in
    /// decoding order holds, from the stream's first. Where the orders of a group's pictures tell that pictures are
    /// missing, as where one was lost from the middle of the stream, their places stay empty, and the pictures after
    /// them keep theirs, in the group and in those after it. Waits until the scan has read all the pictures that it may
    /// be shown among. Empty where the picture's order is unknown, as a damaged one's, beyond the last packet read, and
    /// when the scan gave up.
    std::optional<int64_t> await_place(int64_t decoded) const;
    /// For counted key frames: whether a picture is shown at `place`, among the frames shown from the stream's first.
    /// False also where the file lacks it, as where its end cut it, and where the scan gave up.
    bool await_held(int64_t place) const;
    /// For counted key frames: whether the picture that the packet at `decoded` in decoding order holds begins a group
    /// whose IDR picture was lost, as the scan has told once `await_place` has answered for it. A decoder still holds
    /// pictures of the group before for reordering there, which the pictures of this group, decoded from a reference
    /// that it lacks, may come out before.
    bool begins_after_lost_idr(int64_t decoded) const;
    /// For counted key frames: whether the end of the file cut the last picture, which is placed all the same, so that
    /// the pictures before it keep their places; waits until the scan has read the whole file and told.
    bool await_end_cut() const;
    /// How many key frames are held now, and of those found, one in how many is held.
    std::size_t key_frames_held() const;
    std::size_t held_one_in() const;

private:
    /// Under the lock: holds a key frame found after all held, within the limit.
    void hold(const KeyFrame& key);
    void scan(const QString& path, int stream_index, int stream_id, Order order, int64_t length);
    /// One packet of a stream whose key frames are counted; false when the stream cannot be counted.
    bool count(const AVStream& stream, const AVPacket& packet, int64_t& frames);
    /// Takes the next picture of the group begun by the last IDR picture, or the last that restarts the order, and
    /// places those whose rank among the group is known by now.
    void add_picture(std::optional<int64_t> order, bool bidirectional = false);
    /// Places the group's pictures left, as the next one begins.
    void end_group();
    /// Takes the picture of `order` into the group read, where the IDR picture that began it may have been lost;
    /// `restarts` for one that begins a group of its own.
    void take_picture(std::optional<int64_t> order, bool restarts, bool idr, bool bidirectional);
    /// Whether a picture of that order may be of the group read, with `also` among its orders: one whose order is
    /// unknown, lies below the group's first, is another's of the group or lies further beyond its highest than its
    /// anchor pictures lead one another, and `empty` places more, is not.
    bool fits_group(std::optional<int64_t> order, std::optional<int64_t> also = std::nullopt, int64_t empty = 0) const;
    /// Between the orders of frames one after the other, and the most by which an anchor picture's order lies above
    /// all decoded before it in its group, in those steps: as the groups read tell.
    int64_t order_step() const;
    int64_t lead_steps() const;
    /// Places the pictures of the group from the first not yet placed up to `end` in `orders_`; `last` at the end of
    /// the file.
    void place_pictures(std::size_t end, bool last);
    /// Places the last pictures of a counted stream and tells whether the end of the file cut the last one, which
    /// `last` holds; `frames` are those read.
    void finish_count(const AVStream& stream, const AVPacket& last, int64_t frames);
    /// Whether the end of the file cut the last picture of a counted stream, held by `last`.
    bool last_picture_cut(const AVStream& stream, const AVPacket& last) const;
    /// Keeps a copy of each parameter set of a counted stream's packet, for the decoding of its last picture alone.
    void keep_parameter_sets(std::span<const uint8_t> access_unit);
    /// Under the lock: from now on nothing is answered.
    void give_up();
    /// Takes the key frame read next into the index; false where the stamps go back for longer than one key frame.
    bool take_key(KeyFrame key, int64_t& last_key, std::optional<KeyFrame>& suspect);
    /// Under the lock, at the end of the file: settles the last key frame taken, stamped `last_key`, or the one after
    /// it whose stamp `went_back`, by `after_key`, the latest stamp of the packets after it; false where the stamps
    /// went back for good.
    bool end_last_key(int64_t last_key, int64_t after_key, const std::optional<KeyFrame>& went_back, int64_t second);

    mutable std::mutex mutex_;
    std::vector<KeyFrame> key_frames_;
    std::size_t held_limit_ = default_held_limit;
    std::size_t held_one_in_ = 1;       ///< of the key frames found, one in this many is held
    std::size_t passed_since_held_ = 0; ///< key frames found and not held since the last one held
    /// Every key frame with a stamp below this has been found: it is in `key_frames_`, or was let go by the limit.
    int64_t covered_ = INT64_MIN;
    /// The first stamp that `covered_` took, and when: from there the scan's pace is told.
    int64_t first_covered_ = INT64_MIN;
    std::chrono::steady_clock::time_point first_covered_at_;
    bool usable_ = true;
    bool ended_ = false;
    bool read_to_end_ = false;   ///< the scan read the whole file
    bool lost_pictures_ = false; ///< raw MPEG video: the stream lost pictures
    bool end_checked_ = false;   ///< counted: whether the end cut the last picture is known
    bool end_cut_ = false;
    /// For counted key frames, a byte for each frame: its place among the frames shown less its place in decoding
    /// order, or `unplaced`. An hour of 25 frames a second takes 90 kB.
    std::vector<int8_t> shifts_;
    static constexpr int8_t unplaced = INT8_MIN;
    /// Read by the scan's thread alone: the orders of the last pictures read of the group, `unknown_order` where it is
    /// unknown, at most two windows of them.
    std::deque<int64_t> orders_;
    static constexpr int64_t unknown_order = INT64_MIN;
    /// Pictures decoded this many apart are shown in the order decoded.
    static constexpr int reorder_window = 32;
    struct Group {
        std::size_t unplaced = 0;  ///< in `orders_`, the first picture not yet placed
        int64_t dropped = 0;       ///< pictures of the group before those in `orders_`
        int64_t ranked_before = 0; ///< likewise, with a known order
        int64_t first = unknown_order;
        int64_t lowest = unknown_order;
        int64_t highest = unknown_order;
        int64_t below_highest = unknown_order; ///< the highest order lower than `highest`
        int64_t known = 0;                     ///< pictures with a known order
        /// Of those, the ones whose order a picture read shortly before has too, which no two frames of a group
        /// share: one of the two was damaged, and a place lies empty elsewhere.
        int64_t repeated = 0;
        int64_t step = 0;                   ///< between the orders of the group's frames one after the other
        int64_t lead = 0;                   ///< the most by which an order lay above all before it in decoding order
        int64_t last_known = unknown_order; ///< the order of the last picture read with a known one
        bool last_bidirectional = false;    ///< that picture is a B-frame
        /// Begun without its IDR picture, which was lost: its order 0 is the group's first, its place empty.
        bool lost_restart = false;
    } group_;
    /// A picture read that does not fit the group, or that restarts the order without being an IDR picture: the next
    /// picture tells whether its header was damaged, or the IDR picture before it lost, or neither. Its order counted
    /// on (without restarting it, for the one that restarts it), and counted from an IDR picture lost before it.
    struct Suspect {
        std::optional<int64_t> afresh;
        std::optional<int64_t> counted;
        bool bidirectional = false;
        bool reset = false; ///< it restarts the order
        /// Its `frame_num` tells that a reference picture was lost right before it: where the group before it is
        /// whole, an IDR picture.
        bool after_lost_reference = false;
    };
    std::optional<Suspect> suspect_;
    /// Takes a suspect picture as it was read.
    void settle(const Suspect& suspect);
    /// Whether a picture of that order, counted from a restart of the order, lies near enough to it to be one of the
    /// first decoded after it.
    bool begins_group(int64_t order) const;
    /// Whether the group read holds as many pictures as each group before it, two of them at most, and so is whole
    /// where the groups are of a steady length: a picture after it that is no IDR picture, whose `frame_num` tells a
    /// reference picture lost right before it, begins the next group where its order, counted from an IDR picture
    /// lost there, lies near that one's. Without that sign, a group longer than those before goes on.
    bool group_whole() const;
    /// Whether the last picture read begins a group, counted from an IDR picture lost right before it.
    bool begins_group_afresh() const;
    /// Of the last two groups ended, their places, those that they lacked too; 0 where unknown. Where the two are the
    /// same, the groups are taken to be of a steady length, as an encoder of a fixed interval between IDR pictures
    /// writes them.
    std::array<int64_t, 2> group_lengths_{};
    /// A whole group ended with a B-frame decoded last and shown last.
    bool forward_end_seen_ = false;
    /// The last picture read counts its order in decoding order (`pic_order_cnt_type` 2).
    bool decoding_order_ = false;
    /// The last picture read follows a lost reference picture, as its `frame_num` tells.
    bool frame_num_jumps_ = false;
    /// Whether the group's orders read so far lie evenly enough to tell the places of its pictures, and of those it
    /// lacks: a damaged order makes them uneven. Once the group has `ended`, a damaged order above all others, which
    /// would tell places lacking after the group that are not, makes them uneven too.
    bool orders_tell_places(bool ended) const;
    int64_t order_step_ = 0; ///< likewise, in the last group placed whose orders lie evenly
    int64_t order_lead_ = 0; ///< `Group::lead` of that group
    /// Counted: the places that the pictures missing from the groups before take, from the first packet of the group
    /// on that each entry names, in decoding order; none before the first entry.
    struct Missing {
        int64_t from = 0;
        int64_t places = 0;
    };
    std::vector<Missing> missing_;
    /// Counted: the first packet in decoding order of each group that lost its IDR picture, in the order read.
    std::vector<int64_t> lost_idr_groups_;
    /// Under the lock: the places missing before the packet at `decoded` in decoding order.
    int64_t missing_before(int64_t decoded) const;
    std::optional<ZelH264PictureOrder> picture_order_;
    int64_t last_position_ = -1; ///< counted: in the file, of the last packet read
    int length_size_ = 0;        ///< counted: bytes of each unit's length; 0 for start codes
    /// Counted: the sequence and picture parameter sets read, each unit once, the one read last at the end. Decoded
    /// in this order, the last of each identifier holds, as it does for the pictures after it in the stream.
    std::vector<std::vector<uint8_t>> parameter_sets_;
    static constexpr std::size_t most_parameter_sets = 64;
    av::Packet idr_packet_; ///< counted: the last IDR picture read
    mutable std::condition_variable advanced_;
    /// Waits until `ready`, or `leaving_` tells to give up.
    void await_scan(std::unique_lock<std::mutex>& lock, const std::function<bool()>& ready) const;
    std::function<bool()> leaving_;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};
