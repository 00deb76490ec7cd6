#pragma once

#include "netdb/db_signal.h"
#include "netdb/keys.h"

#include <memory>
#include <mutex>
#include <string_view>

class CANdbCluster;
class CANdbDefaultMessageData;

/// How a message is addressed: by its whole identifier, or by the parameter group within it.
enum class CANdbFrameKind { plain = 0, j1939 = 1, iso11783 = 2 };

/// One frame of a network database and its signals.
///
/// A cluster indexes the name, identifier, frame kind and cycle pattern when the message is added to it; whoever
/// changes them afterwards calls `CANdbCluster::rebuild_index`.
class CANdbMessage {
public:
    CANdbMessage() = default;
    CANdbMessage(const CANdbMessage&) = delete;
    CANdbMessage& operator=(const CANdbMessage&) = delete;
    ~CANdbMessage();

    uint32_t id = 0; ///< without `CANDB_KEY_EXTENDED`
    bool extended = false;
    bool can_fd = false;
    uint32_t length = 0; ///< in bytes, at most `CANDB_MAX_MESSAGE_LENGTH`: it can exceed one frame of the bus
    CANdbFrameKind frame_kind = CANdbFrameKind::plain;
    uint32_t sub_index_step = 0;  ///< FlexRay cycle repetition
    uint32_t first_sub_index = 0; ///< FlexRay base cycle
    std::string comment;
    std::vector<std::string> transmitters;
    /// LIN: the payload made of the signals' initial values, unused bits set. Empty for other buses.
    std::vector<uint8_t> initial_data;
    CANdbAttributes attributes;

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    /// The cluster that owns the message; null until it is added to one.
    CANdbCluster* cluster() const { return cluster_; }

    /// The identifier, with `CANDB_KEY_EXTENDED` if it has 29 bits.
    uint32_t key() const { return extended ? id | CANDB_KEY_EXTENDED : id; }
    bool is_j1939() const { return frame_kind != CANdbFrameKind::plain; }
    /// The `candb_pgn_key` of a J1939 message, 0 for any other.
    uint32_t pgn_key() const;

    /// Inserts before position `index`, or appends when that is out of range. Returns the signal.
    CANdbSignal* add_signal(std::unique_ptr<CANdbSignal> signal, int index = -1);
    /// Makes room for `count` signals in all, for a message that is about to get several.
    void reserve_signals(std::size_t count) { signals_.reserve(count); }
    const std::vector<std::unique_ptr<CANdbSignal>>& signal_list() const { return signals_; }
    CANdbSignal* find_signal(std::string_view name) const;
    /// The first signal that was added as a multiplexor and is not multiplexed itself, or null.
    CANdbSignal* multiplexor() const { return multiplexor_; }

    /// Calls the listeners of the signals that are present in the payload.
    void decode(const uint8_t* data, size_t data_length, int64_t time_us) const;

    /// The link attached last, or null. Threads other than the link's own use `edit_default_data`.
    CANdbDefaultMessageData* default_data() const;
    /// Lets `edit` change the payload of the default link and notifies the link, which cannot be detached meanwhile.
    /// False without a link. For any thread.
    bool edit_default_data(const std::function<void(uint8_t* data, size_t length)>& edit) const;

private:
    friend class CANdbCluster;
    friend class CANdbDefaultMessageData;

    std::string name_;
    std::vector<std::unique_ptr<CANdbSignal>> signals_;
    CANdbSignal* multiplexor_ = nullptr;
    CANdbCluster* cluster_ = nullptr;
    std::vector<CANdbDefaultMessageData*> links_;
};

/// Holds the payload into which values written to a message's signals go, such as a row of the send window.
///
/// Either side may be destroyed first. A derived class calls `detach` at the top of its destructor, so that no other
/// thread reaches it while it is taken apart.
class CANdbDefaultMessageData {
public:
    static constexpr size_t data_size = 64;

    CANdbDefaultMessageData() = default;
    CANdbDefaultMessageData(const CANdbDefaultMessageData&) = delete;
    CANdbDefaultMessageData& operator=(const CANdbDefaultMessageData&) = delete;
    virtual ~CANdbDefaultMessageData();

    /// Becomes the default link of `message` (null: of none), and calls `message_changed` if that is a change.
    void attach(CANdbMessage* message);
    /// Leaves the message without a notification.
    void detach();
    CANdbMessage* linked_message() const;

    /// Called on the thread that wrote a signal value.
    virtual void data_changed() = 0;
    virtual void message_changed() = 0;
    /// Held while a signal value is written into the payload, for a link whose payload other threads use too.
    virtual std::unique_lock<std::mutex> lock_data() { return {}; }
    /// The `data_size` bytes of the payload.
    virtual uint8_t* message_data() = 0;

private:
    friend class CANdbMessage;

    CANdbMessage* message_ = nullptr;
};
