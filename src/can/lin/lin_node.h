#pragma once

#include "base/timer_wheel.h"
#include "can/can_frame.h"
#include "can/lin/lin_schedule.h"

#include <map>
#include <mutex>

class CANdbCluster;
class CANdbClusterList;
class CanPort;

/// What a LIN interface does beyond passing frames on: it keeps the channel's response entries and, as the master,
/// sends the headers of a schedule table from the timer wheel.
///
/// A master starts with the frames that its descriptions have it publish, and with their first table. A slave answers
/// the identifiers that it has been given frames for.
class LinNode final : private ZelTimerEntry {
public:
    explicit LinNode(CanPort& port) : port_(port) {}

    // The steps of a measurement, in order
    void prepare(const CANdbClusterList& databases, bool is_master);
    void publish_initial_responses();
    void start(ZelTimerWheel& wheel);
    void stop();
    /// Lets go of the databases.
    void reset();

    // From any thread; see `ZelCanIf`
    int send(CanFrame frame, bool response_update);
    int select_schedule_table(std::string_view name);

    // From the receiving thread
    void frame_received(const CanFrame& frame);
    /// The message that describes the frame's data: the first byte of an event-triggered frame names it.
    uint32_t database_key(const CanFrame& frame) const;

private:
    struct EventFrame {
        std::vector<uint32_t> associated_ids;
        std::vector<CANdbLinSlot> resolving_slots; ///< what the master runs after a collision
    };

    void add_description(const CANdbCluster& cluster);
    int set_response(CanFrame frame);
    std::optional<uint32_t> event_frame_of(uint32_t id) const;

    void expired(uint32_t now, uint32_t target) override;
    std::optional<CanFrame> request_for(const CANdbLinSlot& slot);

    CanPort& port_;

    // Fixed during a measurement
    bool is_master_ = false;
    std::vector<const CANdbLinNetwork*> networks_;
    std::vector<CanFrame> initial_responses_;
    std::map<uint32_t, EventFrame> event_frames_;

    std::mutex mutex_;               ///< never held while calling the wheel or the port
    ZelTimerWheel* wheel_ = nullptr; ///< while the schedule may run
    LinSchedule schedule_;
    std::bitset<LIN_MAX_ID + 1> own_ids_;  ///< those with a response entry
    std::bitset<LIN_MAX_ID + 1> news_ids_; ///< those updated since they were last sent
    double carry_ms_ = 0;                  ///< what the wheel's whole milliseconds left of the slot times
};
