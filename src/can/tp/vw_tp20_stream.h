#pragma once

#include "can/tp/transport_channel.h"

/// The data transfer of an open VW TP 2.0 connection, in both directions. Lost frames are sent again.
///
///     data              TN  up to seven bytes    T: 0 or 1 asks for an acknowledgement, 1 or 3 ends the message
///     acknowledgement   BN, or 9N for "pause"    N: sequence number; in an acknowledgement the next one expected
///
/// A message starts with its length in two bytes, high byte first.
class VwTp20Stream {
    Q_DECLARE_TR_FUNCTIONS(VwTp20Stream)

public:
    /// What the peer has asked for.
    struct Parameters {
        int block_size = 1;
        TransportTime acknowledge_time_out{};
        TransportTime separation{};
    };

    VwTp20Stream(ZelTransportChannel& channel, uint32_t tx_id, Parameters peer);

    bool is_sending() const { return !out_.bytes.empty(); }
    bool is_receiving() const { return !received_.empty(); }
    /// True after an error that the connection cannot outlive; it has been reported.
    bool is_broken() const { return broken_; }

    void send(TransportBytes message);
    void frame_received(TransportBytes frame);
    /// The peer does not want the rest of the message that is being sent.
    void break_received();
    TransportTime deadline() const { return std::min(out_.deadline, reception_deadline_); }
    void time_passed();

private:
    struct Outgoing {
        std::vector<uint8_t> bytes{}; ///< with the length in front
        std::size_t acknowledged = 0; ///< in frames
        int in_flight = 0;
        int repetitions = 0;
        bool awaits_acknowledgement = false;
        TransportTime deadline = no_deadline;
    };

    void send_frames();
    void acknowledgement_received(uint8_t sequence, bool ready);
    void repeat_block();
    void data_received(TransportBytes frame);
    void finish_reception();
    void fail(const QString& reason);

    ZelTransportChannel& channel_;
    const uint32_t tx_id_;
    const Parameters peer_;
    bool broken_ = false;

    Outgoing out_;
    uint8_t tx_sequence_ = 0; ///< of the first frame that is not acknowledged
    TransportTime earliest_frame_time_{};

    std::vector<uint8_t> received_;
    uint8_t rx_sequence_ = 0;
    bool is_out_of_step_ = false;
    TransportTime reception_deadline_ = no_deadline;
};
