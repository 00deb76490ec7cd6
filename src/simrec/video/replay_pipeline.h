#pragma once

#include "simrec/video/av_types.h"
#include "simrec/video/avi_chunk_index.h"
#include "simrec/video/avi_movie_end.h"
#include "simrec/video/frame_stamps.h"
#include "simrec/video/h264_picture_order.h"
#include "simrec/video/h264_units.h"
#include "simrec/video/hevc_units.h"
#include "simrec/video/index_stamps.h"
#include "simrec/video/key_frame_index.h"
#include "simrec/video/key_frame_probe.h"
#include "simrec/video/mpeg_sequence.h"
#include "simrec/video/mpeg_shown_places.h"
#include "simrec/video/presentation_ranks.h"
#include "simrec/video/program_stream_end.h"
#include "simrec/video/seek_profile.h"
#include "simrec/video/sent_stamps.h"
#include "simrec/video/transport_stream_end.h"
#include "simrec/video/video_clock.h"
#include "simrec/video/video_counters.h"
#include "simrec/video/worker.h"

#include <QFile>
#include <QImage>
#include <QSize>

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

/// Plays one video file: a worker thread decodes and shows each frame when the clock, scaled by the rate, reaches
/// its time. Positions are whole frames: a seek goes to the key frame before the target and decodes forward to it.
///
/// The operations are called by one thread at a time and wait until the worker has done them.
class ZelReplayPipeline {
public:
    using Show = std::function<void(const QImage& frame, double time)>;

    /// Results of `open`, as the engine reports them.
    enum OpenResult { opened = 0, unreadable = 5, no_video = 9, not_seekable = 10 };

    ZelReplayPipeline(std::shared_ptr<ZelVideoClock> clock, ZelVideoCounters& counters, Show show);
    ~ZelReplayPipeline();
    ZelReplayPipeline(const ZelReplayPipeline&) = delete;
    ZelReplayPipeline& operator=(const ZelReplayPipeline&) = delete;

    /// Opens the file and shows its first frame, or, at `at` seconds above 0, the frame due then. A pipeline opens
    /// one file, once: a second opening answers `unreadable`.
    int open(const QString& path, double at = 0.0);
    /// The opening succeeded. Before it, and where it failed, the operations below do nothing: those that answer
    /// answer false.
    bool is_open() const { return open_; }
    /// Before `open`: while `leaving` is above 0, a read that comes to the end of the data before a tail that is still
    /// being read through does not wait for that read, so that closing the file, opening another or stopping never
    /// waits for it. The pipeline's own end gives up such waits all the same.
    void give_up_waits_while(const std::atomic<int>& leaving) { outer_leaving_ = &leaving; }
    /// Before `open`: while that count is above 0, the opening's reads end too and the opening fails, as for a file
    /// opened anew while its writer goes on, which a stop or a close must not wait for.
    void give_up_opening_while_leaving() { opening_gives_up_ = true; }

    bool play();
    /// Stops playing at the frame shown, at once: also while the worker reads on through a run of fill.
    bool pause();
    bool is_playing() const { return playing_; }
    /// Shows the frame that is due at that time, from the start of the file; false when the file has none, or where
    /// closing the file, opening another or stopping cut the seek short before that frame. `caller_leaving`: the
    /// caller is itself counted among those leaving, as a stop that goes back to the start, whose seek only others cut
    /// short.
    bool seek(double seconds, bool caller_leaving = false);
    /// Shows the frame `count` frames after (or, when negative, before) the one shown.
    bool step(int count);
    /// Above 0.
    bool set_rate(double rate);
    double rate() const { return rate_; }

    /// The time of the frame shown, in seconds from the start of the file.
    double position() const;
    /// Where in the file the packet of the frame shown begins; -1 where the demuxer does not tell.
    int64_t shown_place() const { return shown_place_; }
    /// Whoever plays the file opens it anew where it has been written since: playing that comes to its end at an
    /// anchor picture whose B-frames shown before it are not in the file as opened then ends at the frame shown,
    /// so that the replay opened anew there shows them. Otherwise, and until it is set, that anchor is shown.
    void set_opened_anew_when_written(bool on) { opened_anew_when_written_ = on; }
    /// The file's size and the time it was last written to when the pipeline began to open it: what has been written
    /// since may be unknown to it.
    std::pair<int64_t, int64_t> opened_mark() const { return opened_mark_; }
    /// Keeps the replay on the file as it was opened: it no longer follows its writer, and its demuxer reads none of
    /// what has been written since.
    void keep_as_opened();
    /// Where opening the file anew failed as it stands: with the file so, playing shows that anchor after all, as in a
    /// file that its writer has left, and goes on playing.
    void play_on_as_it_stands(std::pair<int64_t, int64_t> mark);
    double frames_per_second() const;
    QSize size() const;

private:
    struct Decoded {
        av::Frame frame;
        int64_t index = 0;
        double time = 0.0;
        double duration = 0.0; ///< seconds, where its fields tell; 0 otherwise
        /// Placed by its own stamp, which may lie off the steps of the rate, as in a file of a variable frame rate.
        bool stamped = false;
        /// Placed by its packet's presentation stamp as it stands, so that the stamps sent after it tell where it ends.
        bool own_pts = false;
        /// Placed by the fields of the frames before it, counted from a frame whose time the file did not tell.
        bool unsure = false;
    };

    /// Chooses a frame's time stamp from its own and its packet's as the decoder library chooses its best-effort
    /// one: the one of the two that has gone backwards less often since the file was opened. Kept here, because
    /// after a seek without a flush the library would also count the frames of the place left behind, which are
    /// dropped unseen.
    struct StampChoice {
        int64_t faulty_pts = 0;
        int64_t faulty_dts = 0;
        int64_t last_pts = AV_NOPTS_VALUE;
        int64_t last_dts = AV_NOPTS_VALUE;

        int64_t pick(int64_t pts, int64_t dts);
        /// After a seek, as the library's flush: the counts stay, only the last stamps are forgotten.
        void restart() { last_pts = last_dts = AV_NOPTS_VALUE; }
    };

    void idle(std::unique_lock<std::mutex>& lock);
    /// Once the first frame is shown: makes ready, a piece at a time, the memory that the first seek or step would
    /// otherwise take fresh, whose first touch is slow: the pictures that frames are converted to and the decoder's
    /// frame buffers. False once all is ready, or once the pipeline ends.
    bool prepare_piece();
    /// Shows the first frame, or, at `at` seconds above 0, goes there from it without showing it.
    bool open_at(double at);
    /// The stamp of the frame `count` frames from the one shown, counted by the stamps of the packets; none where the
    /// frames are placed at the stated rate, or where the packets do not tell.
    std::optional<int64_t> counted_stamp(int count);
    /// The counter of the packets' stamps, made on first use.
    ZelFrameStamps& frame_stamps();
    /// Shows the frame that playing shows `count` frames before the one shown, counted by the places of the frames
    /// decoded from a key frame before it, as playing gives them; false where that is not found.
    bool step_back_as_played(int64_t count);
    /// Sends the demuxer to that place in the file and gives the first frame decoded from there.
    std::optional<Decoded> decode_from_place(int64_t position);
    /// Before decoding from a new place: the decoder and what the frames decoded so far told are reset.
    void restart_decoding();
    /// Before a seek: what the last one told of where it landed is forgotten.
    void forget_landing();
    /// Before a seek to `target`: has an AVI file's index read anew where an entry that the seek uses points at no
    /// chunk.
    void check_avi_index(int64_t target);
    /// The next frame that the decoder gives, less one whose stamp lies far ahead of those before and after it.
    std::optional<Decoded> decode_next();
    std::optional<Decoded> decode_frame();
    /// Whether the stamp of a frame just decoded was damaged, told by the frame before it and the one read ahead into
    /// `after_leap_`; with `beyond_only`, only a stamp that leaps beyond the file's length is looked at.
    bool broken_stamp(const Decoded& decoded, bool beyond_only);
    /// In a stream whose frames keep their own packets' stamps: the frame comes at or before the one decoded before.
    bool falls_back(const Decoded& decoded) const;
    /// In a transport stream: the frame's stamp reads as the wrap of the 33-bit clock, and lies off the steps of the
    /// frames' rate from the frame before, at `before` seconds: one zeroed.
    bool zeroed_after_wrap(const Decoded& decoded, double before) const;
    /// Each frame's stamps are those of its own packet of the container, as in a transport stream.
    bool own_unit_stamps() const;
    /// After a flush or a restart of the decoder: the frames before are no neighbours of those to come.
    void forget_stamp_outlier();
    /// After a seek by bytes to a key frame that the scan found, in a stream whose stamps the demuxer makes up.
    void land_by_bytes(const ZelKeyFrameIndex::KeyFrame& key);
    /// Gives a packet of such a stream the stamp that its place among the frames from the file's first one tells.
    void restamp_made_up(AVPacket& packet);
    /// Leaves out of a packet of an AVI file's movie read as a raw stream the bytes after its picture.
    void keep_picture_alone(AVPacket& packet);
    /// Where the stamps of a transport stream begin, told by its first packets rather than by the first stamp alone.
    void find_stream_start();
    /// The presentation stamp of the frame shown first, for a stream whose demuxer tells no start; 0 where none tells.
    int64_t first_shown_stamp();
    /// Gives the first packet whose stamps were found broken the ones that the stream tells.
    void restamp_first(AVPacket& packet) const;
    /// The length of the video that the file states, in seconds; none where it states none.
    std::optional<double> stated_length() const;
    /// Sends one packet that the demuxer read.
    void send(AVPacket& packet);
    /// The packet ends where the file ends, before its frame does. Where its data end where the video of a program
    /// stream's file ends, it is marked so in its `opaque`.
    bool cut_short(AVPacket& packet);
    /// The packet's data are the last bytes of the file, or of its first `end` bytes; with `last` above zero, only its
    /// last `last` bytes are compared.
    bool ends_the_file(const AVPacket& packet, int last = 0, std::optional<int64_t> end = std::nullopt);
    /// Whether the packet is an MPEG-1 or MPEG-2 picture whose last rows of macroblocks the end of the file cut off.
    bool mpeg_end_lacks_rows(const AVPacket& packet) const;
    /// Keeps such a packet from the decoder where it holds an anchor picture, which would take the place of the whole
    /// anchor before it: that one then comes out at the end, the last frame shown. `dts_sent_before`: the decoding
    /// stamp of the packet that went into the decoder before it.
    bool withhold_cut_anchor(const AVPacket& packet, int64_t dts_sent_before);
    /// The packet's data end where the last data of the video stream that a program stream's file holds end.
    bool ends_the_video(const AVPacket& packet);
    /// The demuxer's parser, where the stream has one, holds no data after the packet that it gave last.
    bool parser_gave_all() const;
    /// Reads how a program stream's file ends, once for each size that it has.
    void read_stream_end();
    /// The packet begins an I or P picture of MPEG video.
    bool holds_anchor(const AVPacket& packet) const;
    /// The packet that the end of the file cut holds an anchor picture of MPEG-4 or H.264 in a file of decoding stamps
    /// alone: the frames shown before those that the decoder holds all went in before it.
    bool cut_after_shown_before(const AVPacket& packet) const;
    /// The header of the MPEG-1 or MPEG-2 picture that the packet holds.
    std::optional<MpegPictureHeader> mpeg_picture(const AVPacket& packet) const;
    /// The place of the anchor picture without stamps that the decoder gives at the end, from the anchors sent.
    std::optional<int64_t> flushed_anchor_index() const;
    /// Tells from a frame that the decoder gave whether it dropped the frame of the data that run on to the end of the
    /// file, which that end cut.
    void note_end_dropped(const AVFrame& frame);
    /// None of the file's first packets that begin a key frame or an anchor picture has a presentation stamp, and the
    /// demuxer keeps no index.
    bool without_stamps();
    /// The stamps of the first packets of a program stream's video run backwards.
    bool stamps_run_backwards();
    /// The stamps of a program stream's video fall somewhere after its first one, `from`, as where two recordings
    /// were joined.
    bool stamps_jump_back(int64_t from);
    /// The decoding stamp of the first picture read after a seek that has one; its presentation stamp where none has.
    std::optional<int64_t> decoding_stamp_after_seek();
    /// Numbers the MPEG-1 or MPEG-2 picture of a packet sent in a file without stamps by giving the packet the stamp of
    /// its place; no stamp where the place cannot be known. True for a B-frame shown before an anchor picture sent
    /// already, at or before the target of the seek under way.
    bool number_picture(AVPacket& packet);
    /// Likewise for the H.264 picture of a packet sent in a raw stream, placed by the order that the scan read.
    bool place_picture(AVPacket& packet);
    bool target_held();
    /// In a raw H.264 stream, before the first picture of a group that lost its IDR picture: the decoder gives the
    /// pictures that it holds of the group before, and the picture waits until it has, then goes in after a flush.
    /// False where the picture is to go in at once.
    bool empties_before_lost_idr(AVPacket& packet);
    /// Once the decoder has given all it held so: the picture that waited goes in. False where none waited.
    bool refills_after_lost_idr();
    /// As a seek begins: the picture that waited is dropped; true where the decoder was being emptied for it.
    bool forget_lost_idr_wait();
    /// The place of a frame that the decoder gave in a file without stamps; none for one to be left out.
    std::optional<int64_t> count_frame(const AVFrame& frame);
    /// Shows the frame at that place from the first one, in a file without stamps.
    bool count_to(int64_t wanted);
    /// Sends the first packet after a seek, and those read on to learn whose stamps it carries.
    void land(AVPacket& first);
    /// The stamps of the packet, which begins a packet of the container, are those that the file holds, or may be.
    bool stamped_in_file(const AVPacket& packet);
    /// The packet's frame begins the packet of the container that its stamps come from: they are its own.
    bool begins_own_frame(const AVPacket& packet);
    /// The time of an MPEG-1 or MPEG-2 picture in a program stream whose pictures repeat fields, where some have no
    /// stamps: its own stamp, or for an anchor picture without, where the frame given before it ends by the fields
    /// that frame shows; none where neither is known, as for the first frame since the decoder restarted.
    std::optional<double> placed_by_fields(const AVFrame& frame) const;
    /// A frame's own time comes after the start of the frame given before it.
    bool after_frame_given(double own) const;
    /// How long the frame lasts, by the fields that it shows.
    double fields_length(const AVFrame& frame) const;
    /// Keeps where a frame of such a stream ends, placed at `time`; true where that time is counted from a frame
    /// whose time the file did not tell.
    bool note_fields(const AVFrame& frame, double time);
    /// Counts a frame given from `time` for `length` seconds into the lengths that steps beyond the frames decoded
    /// go by.
    void count_frame_given(double time, double length);
    /// Raw MPEG-2 video whose pictures repeat fields: places the frame right after the one given before it, by the
    /// fields that that one shows, or, as the first since the decoder restarted, where the scan counted the fields
    /// shown before the key frame landed on; true where that time is not known, as where the scan has not passed it.
    bool place_in_raw_fields(Decoded& decoded);
    /// How long the B-frames last that the end of the file cut from before the anchor picture that the decoder gives
    /// as it is emptied at the end, counted by the frames given before them; 0 where it cut none.
    double cut_before_last_anchor(const AVFrame& frame);
    /// How long `count` frames shown after those given last last, each as long as the frame shown two before it.
    double cadence_after_given(int count) const;
    /// The frames that the stream lost right before the one given, by the places of the pictures given: how long
    /// they last (less than 0 where those before the frame given last turn out to be none), and, for a frame that comes
    /// out of the decoder after one shown later, as an anchor picture whose B-frames the decoder made up without the
    /// one after it, how long the next place lasts, which it takes.
    struct LostPlaces {
        double length = 0.0;
        double taken = 0.0;
    };
    /// Moves on the place of the next frame; `first`: the first frame since the decoder restarted.
    LostPlaces lost_before_given(const AVFrame& frame, bool first);
    /// How long the frame at that place among those shown lasts: by the picture sent there, which the decoder passed
    /// over as one that refers to a picture lost, else by those sent two before or after it, else as the one shown
    /// two before it, the `after_given`th after those given.
    double place_length(int64_t place, int after_given) const;
    /// How long the places shown since the restart before that of the frame last, by the pictures sent there; none
    /// where the frame's place or one of those is not known.
    std::optional<double> shown_places_before(const AVFrame& frame) const;
    /// In a raw MPEG-1 or MPEG-2 stream placed by the parser's stamps, the pictures that the stream lost before the
    /// frame since the decoder restarted, which the stamps do not count; else 0. `by_stamp`: before the packet whose
    /// decoding stamp the frame carries, which for an anchor picture is the one that brought it out of the decoder.
    int64_t pictures_lost_before(const AVFrame& frame, bool by_stamp = false) const;
    /// Sends the decoder the pictures after that of the frame, just given, until they tell whether a picture lost
    /// before it counts, as where damage raised its reference rather than took one.
    void settle_lost_before(const AVFrame& frame);
    /// The time that a step by `count` frames seeks to, where the packets do not count the frames.
    double step_target(int count) const;
    /// The packet holds a picture, or the end of one whose beginning lies before it, that the decoder shows.
    bool holds_picture(const AVPacket& packet) const;
    /// Sends a packet that the decoder takes after the restart, or, where H.264 pictures are placed by their order,
    /// holds it until its place is known.
    void take_in(AVPacket& packet);
    void deliver(AVPacket& packet);
    /// Hands a packet to the decoder, noting what was sent.
    void hand_to_decoder(AVPacket& packet);
    /// False where the decoder cannot take the packet yet.
    bool send_to_decoder(AVPacket& packet);
    /// Sends the first packet that the decoder could not take yet; false where none waits.
    bool sends_unsent();
    /// Reads the order of the H.264 picture that the packet holds and holds the packet among those to be placed.
    void rank_picture(AVPacket& packet);
    void rank_held(av::Packet held);
    /// Takes the stamps from a picture whose packet of the container, `pos`, and stamps, `pts`, are those of the
    /// picture after it, which begins in that packet.
    static void forget_shared_stamps(AVPacket& packet, int64_t pos, int64_t pts);
    /// Gives a picture whose rank in its group is known the stamp of its place, and queues it for the decoder.
    void place_ranked(ZelPresentationRanks<av::Packet>::Ranked ranked);
    /// In a program stream, where only the first picture that begins in a packet of the container has its stamps:
    /// gives each ranked picture the place of its group's first picture shown plus its rank, that place told by a
    /// picture of the group with its own stamp or by the group before, and holds those of a group whose place is not
    /// known yet.
    void place_in_program_stream(ZelPresentationRanks<av::Packet>::Ranked ranked);
    /// Queues the pictures that wait for the place of their group, placed from `origin` where it is known.
    void release_waiting(int64_t origin);
    /// At the end of the file: the pictures still held are all known.
    void finish_ranks();
    /// The end of the file may have cut off pictures that are shown before those that the file holds.
    bool end_lost() const;
    /// After a seek: the pictures held and queued belong to the place left behind.
    void forget_ranks();
    /// Makes the decoder go on from the first packet after a seek, or from the end of the file when that is null.
    void restart_decoder(const AVPacket* first);
    /// The packet comes before the seek's target and the decoder would pass over it.
    bool passes_over(const AVPacket& packet) const;
    /// Shows the frame whose time the stamp is in.
    bool seek_to(int64_t target);
    /// `seek_to`, failing where leaving cut it short before the frame due at the target.
    bool seek_whole(int64_t target);
    /// The frame shown is the one at its own stamp `target`, and the decoder goes on from it: a seek there has nothing
    /// to do but show it once more.
    bool stands_at(int64_t target) const;
    /// Where the scan of the key frames has not passed the target yet but soon will, waits for it, so that the seek
    /// goes straight to the key frame instead of searching the file by its stamps; true where the scan has passed it.
    bool await_scan(int64_t target);
    /// Seeks the demuxer to the key frame at or before the stamp `from`, or to the first byte, and decodes on to
    /// the target.
    std::optional<Decoded> decode_from(int64_t from, int64_t target);
    bool reaches_by_decoding(int64_t target) const;
    /// The demuxer's index ends before the target and before the end that the file claims.
    bool index_ends_early(int64_t target) const;
    /// Reads on without decoding up to the target or the end of the file, so that the demuxer indexes the key frames.
    void read_ahead(int64_t target);
    /// A stamp from which a seek lands on frames that the file holds, at most a second before the stamp `beyond`
    /// from which it does not, or the first stamp.
    int64_t last_place_held(int64_t beyond);
    /// A seek of the demuxer to the key frame at or before the stamp finds a frame in the file.
    bool lands_in_file(int64_t stamp);
    /// A key frame, by its stamp as the demuxer's index or the scan gives it, and its place in the file where the scan
    /// found it (-1 where a seek by its stamp finds it).
    struct KeyPlace {
        int64_t stamp = 0;
        int64_t position = -1;
    };
    std::optional<KeyPlace> key_beside(int64_t stamp, bool backward) const;
    /// Key frames walked from one on, backward or forward, up to the first that decodes by itself (`whole`);
    /// `damaged` is the last passed that does not. Not `told` where one of them could not be read.
    struct KeyWalk {
        bool told = true;
        std::optional<KeyPlace> whole;
        std::optional<KeyPlace> damaged;
    };
    KeyWalk walk_keys(std::optional<KeyPlace> key, bool backward);
    /// Whether the key frame decodes by itself; none where its packet cannot be read. `beside`: the stamp of the key
    /// frame next to it that a walk told last.
    std::optional<bool> key_decodes(const KeyPlace& key, std::optional<int64_t> beside = std::nullopt);
    /// The key frame at or before the target is known not to decode.
    bool known_damaged(int64_t target) const;
    struct Found {
        int64_t from = 0; ///< the stamp that the decoding began at
        Decoded frame;
    };
    /// For a seek among frames that do not decode: the last frame before the target that decodes, from the last key
    /// frame before it that does, or, where none does, the first one after it. None where the key frames cannot be
    /// told apart so, and the seek searches as for any other file.
    std::optional<Found> seek_among_damage(int64_t target);
    /// A packet of the stream read: counts it towards the end of a try that finds no frame.
    void count_frameless(const AVPacket& packet);
    /// The try under way has read more such packets than a decoder holds at once: it ends without reading on.
    bool gives_up();
    /// On giving up, empties the decoder of the frames that it still holds; false where it has been emptied.
    bool empties_on_giving_up();
    /// The decoder has given all that it held on giving up: it is made to take packets again. True where the seek
    /// that gave up has ended, so that the decoding goes on.
    bool end_giving_up();
    /// Where the file has decoding stamps alone: the place of a frame from the stamp of the packet that brought it out
    /// of the decoder, or, where it has none, as when the decoder is emptied, from the frame given before it.
    int64_t decoding_place(const AVFrame& frame);
    /// Keeps the place and decoding stamp of a packet that went into the decoder, for `decoding_place`.
    void note_sent(const AVPacket& packet);
    /// The frame that a seek from `from` to the stamp `target` found, or, where a frame passed over on the way lies
    /// nearer the target, the one that decoding once more without passing over any finds.
    std::optional<Decoded> look_again(int64_t from, int64_t target, Decoded found);
    /// Decodes on from `last` up to the frame that holds the stamp, or to the last one before the end.
    std::optional<Decoded> decode_to(int64_t target, std::optional<Decoded> last);
    /// Where a frame placed by its own stamp ends, in seconds, where the packets sent tell it without the next frame.
    std::optional<double> end_by_sent_stamps(const Decoded& decoded) const;
    /// Decodes the frame after the one that a seek shows, where the packets' stamps told where that one ends: the
    /// worker's first piece of work once the seek has returned.
    void decode_ahead();
    /// The time stamp of a frame in the stream.
    int64_t stamp_of(int64_t index) const;
    /// The place in decoding order of the packet with that decoding stamp, from the file's first.
    int64_t decoding_index(int64_t dts) const;
    /// Shows the frame, in the picture made of it where one is given.
    void show(Decoded decoded, std::optional<QImage> picture = std::nullopt);
    /// The frame as the window shows it; null where the pipeline shows no frames.
    QImage picture_of(const Decoded& decoded);
    /// The demuxer's, the decoder's and its flush, each counted in the profile of the operation under way.
    int read_packet(AVPacket& packet);
    int receive_frame(AVFrame& frame);
    void flush_decoder();
    void profile_sent(const AVPacket& packet, bool before_target);
    void set_anchor();
    /// The stamp of a time from the start of the file.
    int64_t stamp_at(double seconds) const;
    double time_of(int64_t stamp) const;

    const std::shared_ptr<ZelVideoClock> clock_;
    ZelVideoCounters& counters_;
    const Show show_;
    QString path_;

    av::Input input_;
    av::Codec decoder_;
    av::Packet packet_ = av::make_packet();
    av::ImageConverter converter_;
    AVStream* stream_ = nullptr;
    int64_t start_pts_ = 0;
    /// The broken stamps of the first packet and those that the stream tells for it.
    struct FirstStamp {
        int64_t pos = -1;
        int64_t pts = AV_NOPTS_VALUE;
        int64_t dts = AV_NOPTS_VALUE;
        int64_t sound_pts = AV_NOPTS_VALUE;
        int64_t sound_dts = AV_NOPTS_VALUE;
    };
    std::optional<FirstStamp> first_stamp_;
    double frames_per_second_ = 25.0;
    bool draining_ = false;                ///< the demuxer is at its end, the decoder gives what it holds
    int64_t next_guess_ = 0;               ///< the index of a frame without a time stamp
    int64_t skip_before_ = AV_NOPTS_VALUE; ///< while seeking: the target's time stamp
    bool pass_over_ = true;                ///< a seek passes over the frames before its target
    int64_t passed_over_ = AV_NOPTS_VALUE; ///< the latest stamp of a frame that the seek under way passed over
    std::optional<ZelH264Units> h264_;     ///< for an H.264 stream
    bool mpeg4_packed_ = false;            ///< an MPEG-4 packet read held two planes: B pictures are packed
    bool restart_pending_ = false;         ///< a seek was made; the decoder still holds the frames of before
    int64_t generation_ = 0;               ///< counts the seeks; each H.264 frame carries its seek's count
    bool complete_index_ = false;          ///< the demuxer's index holds every key frame
    /// Where the demuxer's index is not complete: the key frames that a reading of the whole file finds.
    std::unique_ptr<ZelKeyFrameIndex> key_frames_;
    bool from_idr_ = false; ///< the decoder began at an IDR picture after the last seek
    bool hevc_ = false;
    /// An HEVC decoder shows pictures even where their references were never decoded, in grey: after each flush, as
    /// where a recording joined a broadcast late, the pictures up to the first random-access one are kept from it,
    /// told by their units' types rather than by the key flags that the demuxer gives.
    std::optional<ZelHevcUnits> hevc_units_;
    bool hevc_awaits_random_access_ = true;
    int hevc_kept_out_ = 0; ///< pictures kept from the decoder since it was flushed
    /// Whether the packet goes into the decoder, by the pictures that went in since it was flushed.
    bool enters_hevc_decoder(const AVPacket& packet);
    StampChoice stamps_;
    bool decoding_stamps_ = false;           ///< some frames have no presentation stamp: the file has decoding stamps
    int64_t landed_ = AV_NOPTS_VALUE;        ///< the decoding stamp of the first packet after the last seek
    int64_t first_dts_ = AV_NOPTS_VALUE;     ///< the decoding stamp of the file's first packet
    int64_t last_sent_dts_ = AV_NOPTS_VALUE; ///< of the packet that went into the decoder last
    int64_t last_sent_position_ = -1;        ///< the place of the packet that went into the decoder last
    int64_t counted_from_ = AV_NOPTS_VALUE;  ///< the decoding stamp from which packets without their own are counted
    int64_t sent_since_landing_ = 0;         ///< packets that went into the decoder since that stamp
    /// The container's packets may each hold several frames or part of one, and the demuxer's parser gives their
    /// stamps to the frames it finds in them.
    bool parsed_stamps_ = false;
    /// The frames after the last seek are counted from stamps that may belong to the frame after the first.
    bool landing_unsure_ = false;
    /// The decoding stamp of the packet that follows packets lost: a frame it brings out of the decoder lies before.
    int64_t lost_before_dts_ = AV_NOPTS_VALUE;
    /// Read on after the seek's first packet, for the decoder in turn.
    std::deque<av::Packet> held_;
    /// The file read beside the demuxer, for the headers of its packets.
    QFile file_;
    /// How the chain of a program stream's packs and packets ends in its file; none for other files, or where the
    /// last bytes hold no chain.
    std::optional<ZelProgramStreamEnd> stream_end_;
    /// How a transport stream's file ends; none for other files.
    std::optional<ZelTransportStreamEnd> transport_end_;
    bool transport_stream_ = false;
    int64_t stream_end_size_ = -1; ///< the size of the file when its end was read
    int program_stream_video_ = 0; ///< the stream id of a program stream's video packets; 0 for other files
    int64_t drained_ = 0;          ///< frames without a decoding stamp that the decoder gave after the end of the file
    std::optional<double> first_time_; ///< of the first frame that the decoder gave after the last seek
    /// In an MPEG-1 or MPEG-2 program stream: where the frame that the decoder gave last ends, by its fields.
    std::optional<double> fields_end_;
    /// Since the decoder restarted, a frame of such a stream had its own stamps in the file: the fields are counted
    /// from a known time.
    bool fields_anchored_ = false;
    /// Where the latest frames given since the decoder restarted begin and end, in turn.
    std::deque<std::pair<double, double>> fields_given_;
    /// Such a stream was seen to repeat fields, so that its frames last unlike: they are placed by their fields.
    bool fields_repeated_ = false;
    double fields_total_ = 0.0; ///< the lengths of the frames of such a stream noted, in seconds
    int64_t fields_counted_ = 0;

    bool ends_cut_ = false;      ///< since the last seek, the demuxer came to a packet that the end of the file cuts
    bool picture_cut_ = false;   ///< since the last seek, a packet of the video was found cut by the end of the file
    bool avi_movie_cut_ = false; ///< the file is an AVI one whose movie runs on past its end
    bool ends_inside_ = false;   ///< since the last seek, the demuxer found the file to end inside a packet of its own
    /// The place given the packet whose data run on to the last byte of the file as it went into the decoder.
    int64_t end_position_ = -1;
    /// That packet is an MPEG-1 or MPEG-2 picture without the slices of its last rows.
    bool end_lacks_rows_ = false;
    /// The anchor picture that went into the decoder before `anchor_before_`, whose place it takes where such a packet
    /// is kept from the decoder.
    std::optional<MpegPictureHeader> anchor_earlier_;
    bool end_awaited_ = false; ///< that packet went into the decoder since the last seek, to be shown
    bool end_given_ = false;   ///< the decoder gave its frame
    std::optional<MpegPictureHeader> anchor_sent_;   ///< the last anchor picture that went into the decoder
    std::optional<MpegPictureHeader> anchor_before_; ///< the one before it
    int64_t anchor_given_ = -1;                      ///< the index of the last anchor picture that the decoder gave
    int64_t anchor_sent_position_ = -1; ///< in the file, of the last anchor picture that went into the decoder
    /// In raw MPEG-2 video: the B-frames that the decoder gave from after that anchor picture, which they belong to.
    std::pair<int64_t, int> b_frames_after_anchor_{-1, 0};
    int64_t cut_fields_counted_ = -1; ///< the seek (`generation_`) whose last anchor counted the frames cut before it
    bool unstamped_ = false;          ///< the file has no stamps: frames are counted from the first one
    int64_t counted_frames_ = 0;      ///< in such a file, the frames that the decoder gave since the first one
    /// The file has stamps that place no frame: even MPEG pictures are counted as the decoder gives them.
    bool counted_in_order_ = false;
    /// In a file without stamps, MPEG-1 and MPEG-2 pictures are placed by their headers, counted from the file's first
    /// packet or a group found before: a picture's place is that of the first picture shown of its group plus its
    /// temporal reference.
    struct GroupCount {
        int64_t from_position = -1; ///< in the file, of the packet from which the count goes on
        int64_t next_group = 0;     ///< the place of the first picture shown of the next group that begins
        int64_t packets = 0;        ///< sent since that packet
        int64_t decoded_from = 0;   ///< H.264 placed by the scan: the packets before that one in decoding order
        int64_t group_start = -1;   ///< the place of the first picture shown of the group; none before the first group
        int64_t group_packets = 0;  ///< of the group so far
        /// H.264: those after the group's first picture that are shown before it, which refer to pictures not in the
        /// file, where the count began within an open group.
        int64_t leading = 0;
        int64_t last_given = -1;    ///< the place of the last frame that the decoder gave
        int64_t last_anchor = -1;   ///< the place of the last anchor picture sent
        int64_t anchor_before = -1; ///< the place of the anchor picture sent before that
        int64_t latest = -1;        ///< the latest place of a picture sent
        bool lost = false;          ///< the count did not begin where it should: no place is known
        bool placed = false;        ///< H.264: a picture sent was placed by its order, not to be counted
    };
    GroupCount groups_;
    /// The picture just placed begins a group that lost its IDR picture: the decoder is emptied before it goes in.
    bool after_lost_idr_ = false;
    /// That picture, while the decoder gives what it holds of the group before.
    av::Packet after_emptying_;
    /// The stamp that a seek passes over pictures before, and whether the scan found a picture shown there.
    std::pair<int64_t, bool> held_target_ = {AV_NOPTS_VALUE, false};
    /// H.264 in MXF: the container's stamps of such pictures are their decoding times, so that each frame is placed
    /// by its picture order count instead, as the group of pictures it belongs to begins at an IDR picture. The
    /// place of a group's first picture is its place in decoding order: the stamp that the demuxer gives it, or, in
    /// a file without stamps, its count as for MPEG pictures. Off for a stream of fields.
    std::optional<ZelH264PictureOrder> picture_order_;
    std::optional<ZelPresentationRanks<av::Packet>> ranks_;
    std::deque<av::Packet> placed_; ///< placed pictures, for the decoder in turn
    av::Packet picture_before_;     ///< in a program stream, the last picture read, until the next one tells its stamps
    /// In a program stream, the place and stamps of the picture that the end of the file cut.
    std::optional<std::pair<int64_t, int64_t>> cut_stamps_;
    bool ranked_to_end_ = false; ///< since the last seek, the pictures held up to the end of the file were placed
    /// The stamps of H.264 pictures in a file with stamps were seen to run out of decoding order: they are their
    /// presentation stamps.
    bool presentation_stamps_ = false;
    int64_t last_ranked_pts_ = AV_NOPTS_VALUE; ///< of the last such picture placed since the last seek
    int64_t rank_origin_ = -1; ///< with stamps: the place of the first picture of the group being placed
    /// In a program stream: the place of the first picture shown of the group that comes next, as the last picture
    /// of the group being placed tells; none where it is not known.
    int64_t next_origin_ = -1;
    /// In a program stream: ranked pictures of a group whose place no picture has told yet, in decoding order.
    std::deque<ZelPresentationRanks<av::Packet>::Ranked> waiting_;
    /// The groups counted so far, in the order of their places: where each begins in the file, and the place of its
    /// first picture shown.
    struct Group {
        int64_t position = 0;
        int64_t start = 0;
    };
    std::vector<Group> groups_seen_;
    int64_t first_position_ = -1; ///< in the file, of the stream's first packet

    /// While a seek tries a place: packets of the stream read with a stamp after this one, without any frame coming out
    /// since, end the try once there are more than a decoder holds; none otherwise.
    int64_t frameless_after_ = AV_NOPTS_VALUE;
    int frameless_read_ = 0;
    bool gave_up_ = false;  ///< the last try ended so
    bool emptying_ = false; ///< the decoder is giving what it held when the try ended
    /// Created for the first seek that finds frames that do not decode.
    std::unique_ptr<ZelKeyFrameProbe> probe_;
    /// While a seek runs: how many more packets it may send to the decoder, and key frames it may probe, before any
    /// frame comes out of either; where none does within that, as in a crafted file of millions of chunks that do not
    /// decode, the seek ends without a frame. Counted in work, so that it ends alike on any machine.
    std::optional<int64_t> search_left_;
    /// Far more packets in a row than any recording holds that does not decode: nearly three hours at 25 frames a
    /// second.
    static constexpr int64_t longest_fruitless_search = int64_t(1) << 18;
    /// Counts one packet or probe of the seek under way; true where none is left.
    bool spend_on_search();
    /// Whether the seek under way has spent all it may without a frame.
    bool search_spent() const { return search_left_ && *search_left_ <= 0; }
    /// A frame came out: the seek under way may go on as long again.
    void renew_search();
    ZelIndexStamps index_stamps_; ///< what an AVI file's index tells of the stamps of the packets read
    ZelSentStamps sent_stamps_;   ///< the stamps of the packets sent since the decoder began anew
    /// The frame that the last seek showed ends where the packets' stamps told: the one after it is still to decode.
    bool ended_by_stamps_ = false;
    std::unique_ptr<ZelAviChunkIndex> avi_index_; ///< keeps an AVI file's index true to its chunks
    /// The packets that went into the decoder last since the last seek, newest last. Once more have gone in without
    /// any frame coming out than a decoder holds, as in a run of frames that do not decode, those before stay.
    struct SentPlace {
        int64_t position = -1;
        int64_t dts = AV_NOPTS_VALUE;
        int64_t order = 0; ///< packets sent before it since the file was opened
    };
    std::array<SentPlace, 64> recent_sent_{};
    int64_t sent_total_ = 0;     ///< packets that went into the decoder since the file was opened
    std::size_t sent_count_ = 0; ///< kept since the last seek; the newest is at `(sent_count_ - 1) % size`
    int sent_since_frame_ = 0;   ///< packets that went into the decoder since the last frame came out
    /// Packets that the decoder could not take while it held frames to give, in their order; those of the place left
    /// behind go with every seek, as the held ones do.
    std::deque<av::Packet> unsent_;
    /// How many places after its own packet an anchor picture placed in turn is shown, those of the B-frames decoded
    /// after it: the last one's, and for other anchor pictures and for key frames, the last of each and whether the one
    /// before had as many.
    struct AnchorLead {
        std::optional<int64_t> last;
        bool steady = false;
    };
    int64_t last_anchor_lead_ = 0;
    std::array<AnchorLead, 2> anchor_lead_{};
    /// The most packets, beyond those that the decoder holds back, that went in after an anchor picture placed in turn
    /// up to the one that brought it out, since the file was opened.
    std::optional<int64_t> longest_anchor_lead_;
    bool placed_since_restart_ = false; ///< a frame was placed so since the last seek

    std::optional<Decoded> next_;
    /// The frame decoded after one whose stamp leapt ahead, which told whether that stamp was damaged.
    std::optional<Decoded> after_leap_;
    /// Where a read ended for a task cut the look at a frame short, the frame waits in `after_leap_` and this many were
    /// left out before it.
    int looked_before_cut_ = 0;
    /// The demuxer makes the stamps up by counting the frames it reads, from 0 again after a seek by bytes.
    bool made_up_stamps_ = false;
    /// The file is the movie of an AVI file that lost its header, read as a raw stream, and its last chunk is whole.
    std::optional<ZelAviMovieEnd> avi_movie_;
    std::optional<ZelKeyFrameIndex::KeyFrame> byte_landing_; ///< where the last seek by bytes went, until a packet came
    int64_t made_up_shift_ = 0;  ///< from the stamps made up since that seek to those counted from the first frame
    bool landed_on_key_ = false; ///< that seek landed on the scan's key frame, whose stamp is sure
    /// Raw MPEG video: the frame that the I-frame that seek landed on is shown as, which the scan tells
    std::optional<int64_t> landed_anchor_;
    /// Raw MPEG-2 video: the time of that I-frame by the fields shown before it, which the scan counted
    std::optional<double> landed_fields_time_;
    /// Raw MPEG video of one frame length: the decoding stamp that the packet after the key frame landed on has
    std::optional<int64_t> landed_next_dts_;
    bool raw_mpeg2_ = false;                     ///< the file is a raw MPEG-2 stream
    bool raw_mpeg_ = false;                      ///< the file is a raw MPEG-1 or MPEG-2 stream
    MpegLostPictures lost_pictures_;             ///< in such a stream, since the decoder restarted
    MpegShownPlaces shown_places_;               ///< the same
    std::optional<int64_t> first_sent_position_; ///< in the file, of the first packet sent since the restart
    /// Raw MPEG-2 video whose pictures repeat fields: the place among the frames shown that the next frame given
    /// takes, where the places of those before tell it.
    std::optional<int64_t> next_place_;
    /// Where the frames given since the decoder restarted begin that follow a frame lost, in the order given.
    std::deque<double> after_lost_;
    double gap_before_given_ = 0.0; ///< how long the frames lost right before the frame given last lasted
    bool raw_fields_sure_ = false;  ///< in such a stream, the fields since the restart count from a known time
    std::optional<double> last_decoded_time_; ///< of the frame that `decode_next` gave last since the decoder restarted
    /// Since the frame shown was decoded, the demuxer and decoder have gone on only to the frames after it.
    bool after_shown_ = false;
    QImage shown_picture_;
    int64_t shown_index_ = -1;
    double shown_time_ = 0.0;
    double shown_duration_ = 0.0;
    std::atomic<bool> playing_ = false;
    /// Held while playing shows a frame, and by a pause, which then sees no frame shown after it.
    std::mutex showing_;
    std::atomic<double> rate_ = 1.0;
    double anchor_clock_ = 0.0; ///< the clock's time when the frame at `anchor_media_` was due
    double anchor_media_ = 0.0;

    /// Read for steps that seek, as they count frames by their stamps; made on the first.
    std::unique_ptr<ZelFrameStamps> frame_stamps_;
    /// A transport stream's stamps jump back somewhere after its start, as where two recordings were joined: a stamp
    /// may stand for a frame of either, and steps back count the frames by their places in the file.
    bool stamps_joined_ = false;

    ZelSeekProfile profile_;
    /// The pipeline is being ended: its demuxers' reads give up waiting, as they do while `outer_leaving_` is above 0.
    std::atomic<bool> leaving_ = false;
    const std::atomic<int>* outer_leaving_ = nullptr;
    /// How many of those counted by `outer_leaving_` are the caller of the operation under way.
    std::atomic<int> own_leaving_ = 0;
    bool leaving() const;
    /// `leaving`, noting in `gave_way_` that a wait or read of the operation under way gave up for it.
    bool gives_way();
    std::atomic<bool> gave_way_ = false;
    /// For the readers of the file: ends their waits for the read through its tail while the pipeline is left.
    AVIOInterruptCB give_up();
    ZelVideoWorker worker_;
    /// Whether the demuxer's reads end now: the pipeline is being ended, or playing reads on through a run of fill
    /// while a task waits, which then runs at once rather than after the run.
    bool reads_end();
    /// Whether the demuxer goes on after a read ended so exactly where it would have gone on.
    bool ends_reads_for_tasks() const;
    /// The next frame for playing; none at the end, and none where a read through a run of fill was ended for a task,
    /// as `cut` tells, with the reader left where it stood, so that the next read goes on through the run.
    std::optional<Decoded> decode_playing(bool& cut);
    bool playing_reads_ = false; ///< playing reads on, and a task may end its reads within a run of fill
    bool reads_cut_ = false;     ///< a read was ended so; the reads after it give up until `decode_playing` is back
    /// While opening at a later frame: the first frame is decoded but neither shown nor reported.
    bool passing_first_ = false;
    std::atomic<int64_t> shown_place_ = -1;

    bool open_tried_ = false;
    bool prepared_ = true; ///< what `prepare_piece` makes is ready, or was never to be made
    bool open_ = false;
    std::atomic<bool> opening_ = false; ///< `open` runs
    bool opening_gives_up_ = false;
    std::atomic<bool> opened_anew_when_written_ = false;
    /// Set before the worker starts, read by it and its owner.
    std::pair<int64_t, int64_t> opened_mark_{-1, -1};
    /// The file as it stood when opening it anew failed.
    std::pair<int64_t, int64_t> unopened_mark_{-1, -1};
    /// Where playing has come to the end of the data at a frame after frames that the end left out, in a file whose
    /// writer is followed: `written` where the file has been written since it was opened, and playing ends at the
    /// frame shown instead; `awaited` while it has not, but was written to within the last moments, and playing
    /// waits; else `none`, and the frame is shown.
    enum class Unwritten { none, awaited, written };
    Unwritten before_unwritten(const Decoded& next) const;
    bool placed_as_if_last(const Decoded& next) const;
};
