/*
 * Ties messages to the payload holders linked to them and hands received payloads to the signals'
 * listeners. A message and its links point at each other, and `link_mutex` is held while either
 * pointer is read or changed here, so either side can go first. `attach` and `detach` change both
 * ends together, and `edit_default_data` writes through the newest link and then notifies it.
 */
#include "netdb/message.h"

#include <algorithm>

namespace {

/// Guards both ends of all default links. Recursive, since a notified link may ask for its message.
std::recursive_mutex link_mutex;

} // namespace

CANdbMessage::~CANdbMessage()
{
    const std::scoped_lock lock(link_mutex);
    for (CANdbDefaultMessageData* link : links_)
        link->message_ = nullptr;
}

uint32_t CANdbMessage::pgn_key() const
{
    if (!is_j1939())
        return 0;
    // Below this PDU format the low byte is a destination address, not a part of the group number.
    constexpr uint32_t first_broadcast_format = 0xf0;
    // Identifier 0x18EF1234 gives 0x18EF12 with format 0xEF, so the destination 0x12 is cleared to
    // 0x18EF00; 0x18FEF100 has format 0xFE and keeps 0x18FEF1.
    const uint32_t pgn = id >> 8;
    const uint32_t pdu_format = (pgn >> 8) & 0xff;
    return candb_pgn_key(pdu_format < first_broadcast_format ? pgn & ~0xffU : pgn);
}

CANdbSignal* CANdbMessage::add_signal(std::unique_ptr<CANdbSignal> signal, int index)
{
    if (!signal)
        return nullptr;
    signal->message_ = this;
    if (!multiplexor_ && signal->is_multiplexor && signal->multiplex_value == CANdbSignal::not_multiplexed)
        multiplexor_ = signal.get();
    // With three signals, index 3 appends and index 2 inserts before the last one.
    const bool appends = index < 0 || index >= std::ssize(signals_);
    return signals_.insert(appends ? signals_.end() : signals_.begin() + index, std::move(signal))->get();
}

CANdbSignal* CANdbMessage::find_signal(std::string_view name) const
{
    const auto found = std::ranges::find(signals_, name, &CANdbSignal::name);
    return found == signals_.end() ? nullptr : found->get();
}

void CANdbMessage::decode(const uint8_t* data, size_t data_length, int64_t time_us) const
{
    for (const auto& signal : signals_) {
        if (!signal->listeners_.empty())
            signal->notify_listeners(data, data_length, time_us);
    }
}

CANdbDefaultMessageData* CANdbMessage::default_data() const
{
    const std::scoped_lock lock(link_mutex);
    return links_.empty() ? nullptr : links_.back();
}

bool CANdbMessage::edit_default_data(const std::function<void(uint8_t*, size_t)>& edit) const
{
    const std::scoped_lock lock(link_mutex);
    // Takes `link_mutex` a second time on this thread, which works only because it is recursive.
    CANdbDefaultMessageData* link = default_data();
    if (!link)
        return false;
    {
        // Released before `data_changed`, so the notified link can lock its data itself.
        const auto data_lock = link->lock_data();
        edit(link->message_data(), CANdbDefaultMessageData::data_size);
    }
    link->data_changed();
    return true;
}

CANdbDefaultMessageData::~CANdbDefaultMessageData()
{
    detach();
}

void CANdbDefaultMessageData::attach(CANdbMessage* message)
{
    {
        const std::scoped_lock lock(link_mutex);
        if (message == message_)
            return;
        detach();
        message_ = message;
        if (message)
            message->links_.push_back(this);
    }
    // Called after this function's lock is released. Attaching the same message again returns
    // earlier, without a notification or a new place in `links_`.
    message_changed();
}

void CANdbDefaultMessageData::detach()
{
    const std::scoped_lock lock(link_mutex);
    // If this was the newest link, the one attached before it becomes the default again.
    if (message_)
        std::erase(message_->links_, this);
    message_ = nullptr;
}

CANdbMessage* CANdbDefaultMessageData::linked_message() const
{
    const std::scoped_lock lock(link_mutex);
    return message_;
}
