/*
 * Keeps the port's response entries and, on a master, runs the schedule from a timer. `prepare`
 * collects the event-triggered frames and a master's own responses from the databases, and `start`
 * adds the timer. After that `expired` takes one slot at a time, adds the timer again and writes
 * the header or command that `request_for` chooses. `send` puts data frames into response entries,
 * and for a scheduled frame it may leave the header to the slot. The mutex guards the schedule and
 * the identifier sets, which callers, the receiving thread and the timer share.
 */
#include "can/lin/lin_node.h"

#include "base/numeric.h"
#include "can/can_port.h"
#include "can/frame_keys.h"
#include "netdb/cluster_list.h"

#include <cmath>

namespace {

/// With one of these bits an identifier is no protected identifier, and is left for the port to refuse.
constexpr uint32_t beyond_protected_id = 0x700;

CanFrame header_of(uint32_t id)
{
    return {.id = id, .flags = CANMSG_FLAG_LIN_HEADER};
}

/// Without a table of its own, a collision is resolved by asking for each frame in turn.
std::vector<CANdbLinSlot> resolving_slots_of(const CANdbLinSlot& slot, const CANdbLinNetwork& network)
{
    if (const CANdbLinScheduleTable* table = network.find_schedule_table(slot.collision_table))
        return table->entries;
    // With a delay of 10 ms and two associated frames this gives two slots of 10 ms, one for each
    // frame.
    std::vector<CANdbLinSlot> polls(slot.associated_ids.size());
    for (std::size_t i = 0; i < polls.size(); ++i) {
        polls[i].id = slot.associated_ids[i];
        polls[i].delay_ms = slot.delay_ms;
    }
    return polls;
}

} // namespace

void LinNode::reset()
{
    const std::scoped_lock lock(mutex_);
    networks_.clear();
    initial_responses_.clear();
    event_frames_.clear();
    schedule_ = {};
    own_ids_.reset();
    news_ids_.reset();
    carry_ms_ = 0;
}

void LinNode::prepare(const CANdbClusterList& databases, bool is_master)
{
    // Comes before the lock, since `reset` takes the same mutex, which is not recursive.
    reset();
    const std::scoped_lock lock(mutex_);
    is_master_ = is_master;
    for (const auto& cluster : databases.clusters()) {
        if (cluster->lin)
            add_description(*cluster);
    }
    const auto has_tables = [](const CANdbLinNetwork* network) { return !network->schedule_tables.empty(); };
    // A slave selects no table, so its schedule stays empty.
    if (const auto first = std::ranges::find_if(networks_, has_tables); is_master && first != networks_.end())
        schedule_.select(&(*first)->schedule_tables.front());
}

void LinNode::add_description(const CANdbCluster& cluster)
{
    // The pointer leads into the cluster, so the databases must stay alive until `reset`.
    const CANdbLinNetwork& network = *networks_.emplace_back(&*cluster.lin);
    for (const CANdbLinScheduleTable& table : network.schedule_tables) {
        for (const CANdbLinSlot& slot : table.entries) {
            if (slot.kind == CANdbLinSlot::Kind::event_triggered)
                event_frames_[slot.id] = {slot.associated_ids, resolving_slots_of(slot, network)};
        }
    }
    // The event-triggered frames above are collected for a slave too, because `set_response` and
    // `database_key` look them up in either role.
    if (!is_master_)
        return;

    own_ids_.set(LIN_MASTER_REQUEST_ID);
    for (const auto& message : cluster.messages()) {
        if (message->id >= LIN_MASTER_REQUEST_ID || std::ranges::count(message->transmitters, network.master) == 0)
            continue;
        CanFrame& response = initial_responses_.emplace_back();
        response.id = message->id;
        response.set_payload(message->initial_data);
        own_ids_.set(message->id);
    }
}

void LinNode::publish_initial_responses()
{
    for (const CanFrame& response : initial_responses_)
        port_.set_lin_response(response);
}

void LinNode::start(ZelTimerWheel& wheel)
{
    if (!is_master_)
        return;
    {
        const std::scoped_lock lock(mutex_);
        // Set before the timer is added, because `expired` gives up the timer when it finds no
        // wheel.
        wheel_ = &wheel;
    }
    wheel.add_timer(*this, 1);
}

void LinNode::stop()
{
    std::unique_lock lock(mutex_);
    // An `expired` that gets the mutex after this finds no wheel and does not add the timer again.
    // A second `stop` finds null and cancels nothing.
    ZelTimerWheel* wheel = std::exchange(wheel_, nullptr);
    lock.unlock();
    if (wheel)
        wheel->cancel_timer(*this);
}

int LinNode::select_schedule_table(std::string_view name)
{
    std::unique_lock lock(mutex_);
    const CANdbLinScheduleTable* table = nullptr;
    for (auto network = networks_.begin(); !table && network != networks_.end(); ++network)
        table = (*network)->find_schedule_table(name);
    // An unknown name fails and leaves the running table as it is. An empty name may go on without
    // a table, which silences the schedule.
    if (!is_master_ || (!table && !name.empty()))
        return -1;

    schedule_.select(table);
    // A silent schedule has let its timer lapse, so a new table needs the timer added again to get
    // going.
    ZelTimerWheel* wheel = wheel_;
    lock.unlock();
    // The slot that runs keeps its timer, and so its full time.
    if (wheel)
        wheel->add_timer(*this, 1);
    return 0;
}

int LinNode::send(CanFrame frame, bool response_update)
{
    // Cuts the parity bits off a protected identifier: 0xC1 becomes 0x01.
    if ((frame.id & beyond_protected_id) == 0)
        frame.id &= LIN_MAX_ID;
    if (frame.id > LIN_MAX_ID || frame.has_flag(CANMSG_FLAG_WAKEUP) || !has_valid_data(frame))
        return port_.write(frame);
    if (!is_master_)
        return set_response(frame);

    std::unique_lock lock(mutex_);
    // If the selected table covers an updated frame of the master's own, only the response entry
    // changes and the header waits for its slot. Any other frame is written at once, and an own
    // one also renews its entry so that later headers fetch the new data.
    const bool is_own = own_ids_[frame.id] && frame.dlc > 0 && !frame.has_flag(CANMSG_FLAG_ONE_SHOT);
    const bool waits_for_slot = is_own && response_update && schedule_.covers(frame.id);
    lock.unlock();

    if (!waits_for_slot) {
        if (is_own && frame.id != LIN_MASTER_REQUEST_ID)
            set_response(frame);
        return port_.write(frame);
    }
    if (set_response(frame) != 0)
        return -1;
    lock.lock();
    // Set only once the entry holds the new data. Otherwise a slot could use up the news while the
    // old data is still in place.
    news_ids_.set(frame.id);
    return 0;
}

int LinNode::set_response(CanFrame frame)
{
    if (frame.id == LIN_MASTER_REQUEST_ID || frame.id == LIN_SLAVE_RESPONSE_ID)
        frame.flags |= CANMSG_FLAG_ONE_SHOT;
    const std::optional<uint32_t> event_id = event_frame_of(frame.id);
    // The first byte of such a frame names its sender's frame, so whatever the caller put there is
    // overwritten. Frame 0x01 gets 0xC1, from which `database_key` recovers 0x01.
    if (event_id)
        frame.data[0] = lin_protected_id(frame.id);
    if (port_.set_lin_response(frame) != 0)
        return -1;
    if (!event_id)
        return 0;

    // The same data is entered a second time under the event-triggered identifier, so that its
    // header can be answered as well.
    frame.id = *event_id;
    frame.flags |= CANMSG_FLAG_ONE_SHOT;
    return port_.set_lin_response(frame);
}

std::optional<uint32_t> LinNode::event_frame_of(uint32_t id) const
{
    // Goes through the map in the order of the identifiers, so a frame listed under several
    // event-triggered ones belongs to the lowest.
    for (const auto& [event_id, event] : event_frames_) {
        if (std::ranges::count(event.associated_ids, id) > 0)
            return event_id;
    }
    return std::nullopt;
}

void LinNode::frame_received(const CanFrame& frame)
{
    if (frame.has_flag(CANMSG_FLAG_LIN_CHECKSUM)) {
        // A wrong checksum under an event-triggered identifier is taken for a collision of several
        // answers. On a slave this has no effect, as no table is selected.
        if (const auto event = event_frames_.find(frame.id); event != event_frames_.end()) {
            const std::scoped_lock lock(mutex_);
            schedule_.interrupt_with(event->second.resolving_slots);
        }
    } else if (frame.has_flag(CANMSG_FLAG_TXACK) && has_valid_data(frame)) {
        // The master has fetched the frame itself, so it is no news any more.
        if (const std::optional<uint32_t> event_id = event_frame_of(frame.id))
            port_.set_lin_response({.id = *event_id});
    }
}

uint32_t LinNode::database_key(const CanFrame& frame) const
{
    return frame.dlc > 0 && event_frames_.contains(frame.id) ? frame.data[0] & LIN_MAX_ID : frame.id;
}

void LinNode::expired(uint32_t /*now*/, uint32_t /*target*/)
{
    std::unique_lock lock(mutex_);
    // Without a slot the timer is not added again, and the schedule rests until
    // `select_schedule_table` or `start` adds it.
    const CANdbLinSlot* slot = wheel_ ? schedule_.next_slot() : nullptr;
    if (!slot)
        return;
    const std::optional<CanFrame> request = request_for(*slot);
    // A slot takes at least 1 ms. Fractions are carried over: slots of 2.5 ms give 2.5 with 0.5
    // left, then 3.0 with nothing left, so the schedule does not drift.
    const double delay_ms = std::max(slot->delay_ms, 1.0) + carry_ms_;
    carry_ms_ = delay_ms - std::floor(delay_ms);
    ZelTimerWheel& wheel = *wheel_;
    lock.unlock();

    wheel.add_timer(*this, uint32_t(saturating_cast<int32_t>(delay_ms)));
    if (request)
        port_.write(*request);
}

std::optional<CanFrame> LinNode::request_for(const CANdbLinSlot& slot)
{
    const auto take_news = [this](uint32_t id) {
        const bool had_news = news_ids_[id & LIN_MAX_ID];
        news_ids_.reset(id & LIN_MAX_ID);
        return had_news;
    };

    if (slot.request) {
        CanFrame command{.id = LIN_MASTER_REQUEST_ID, .flags = CANMSG_FLAG_TXACK};
        command.set_payload(*slot.request);
        return command;
    }
    if (slot.kind == CANdbLinSlot::Kind::sporadic) {
        // The search stops at the first frame with news and clears only that one. The order of the
        // list is thus the priority, and the others keep their news for later slots.
        const auto updated = std::ranges::find_if(slot.associated_ids, take_news);
        return updated == slot.associated_ids.end() ? std::nullopt : std::optional(header_of(*updated));
    }
    // `take_news` stands first so that the news is cleared for every kind of slot that gets here.
    // Only a master request without news stays silent, though its slot time still passes.
    const bool is_silent = !take_news(slot.id) && slot.kind == CANdbLinSlot::Kind::master_request;
    return is_silent ? std::nullopt : std::optional(header_of(slot.id));
}
