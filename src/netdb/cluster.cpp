/*
 * Owns the messages of one database and keeps two indexes of plain pointers to them, one by
 * numeric key and one by name. Adding a message enters it in both, and inserting in the middle or
 * switching the sub-index mode builds them anew. Searches and frame decoding read only the
 * indexes, so these must match the addressing of the messages and the current mode.
 */
#include "netdb/cluster.h"

#include <algorithm>
#include <utility>

void CANdbCluster::set_sub_index_mode(bool on)
{
    // The mode decides which keys a message is entered under, so a change makes the whole index
    // stale.
    if (std::exchange(sub_index_mode_, on) != on)
        rebuild_index();
}

CANdbMessage* CANdbCluster::add_message(std::unique_ptr<CANdbMessage> message, int index)
{
    if (!message)
        return nullptr;
    CANdbMessage* added = message.get();
    // With three messages, -1 and 3 append, while 0 to 2 insert. An insertion rebuilds the index
    // because the order of messages decides which one comes first under a shared key or name.
    if (index < 0 || index >= std::ssize(messages_)) {
        messages_.push_back(std::move(message));
        add_to_index(*added);
    } else {
        messages_.insert(messages_.begin() + index, std::move(message));
        rebuild_index();
    }
    return added;
}

void CANdbCluster::add_to_index(CANdbMessage& message)
{
    message.cluster_ = this;
    // The first message of a name keeps it; later ones can be found by key only. Nameless messages
    // are left out.
    if (!message.name().empty())
        by_name_.try_emplace(message.name(), &message);

    if (sub_index_mode_) {
        // A step of 0 would never end the loop, and a huge one could wrap `cycle` around. With
        // first index 1 and step 2 the message is entered for cycles 1, 3, 5 and so on.
        const uint32_t step = std::clamp(message.sub_index_step, 1U, CANDB_SUB_INDEX_COUNT);
        for (uint32_t cycle = message.first_sub_index; cycle < CANDB_SUB_INDEX_COUNT; cycle += step)
            by_key_[message.key() * CANDB_SUB_INDEX_COUNT + cycle].add(&message);
        return;
    }
    by_key_[message.key()].add(&message);
    if (message.is_j1939())
        by_key_[message.pgn_key()].add(&message);
}

void CANdbCluster::KeyedMessages::add(CANdbMessage* message)
{
    if (!first_) {
        first_ = message;
        return;
    }
    // The second message starts the list, which takes over the first one too, so that view() can
    // return it whole.
    if (all_.empty())
        all_.push_back(first_);
    all_.push_back(message);
}

std::span<CANdbMessage* const> CANdbCluster::KeyedMessages::view() const
{
    if (!all_.empty())
        return all_;
    // Points at the member itself, so the span lasts no longer than this object stays in place.
    return {&first_, first_ ? 1U : 0U};
}

void CANdbCluster::reserve_messages(std::size_t count)
{
    messages_.reserve(count);
    by_key_.reserve(count);
    by_name_.reserve(count);
}

void CANdbCluster::rebuild_index()
{
    // Cleared first, or messages would be listed twice under their keys and old names would stay.
    by_key_.clear();
    by_name_.clear();
    for (const auto& message : messages_)
        add_to_index(*message);
}

void CANdbCluster::take_contents(CANdbCluster& source)
{
    version = std::move(source.version);
    comment = std::move(source.comment);
    nodes = std::move(source.nodes);
    value_tables = std::move(source.value_tables);
    env_vars = std::move(source.env_vars);
    attribute_definitions = std::move(source.attribute_definitions);
    attributes = std::move(source.attributes);
    lin = std::move(source.lin);
    sub_index_mode_ = source.sub_index_mode_;
    // Destroys the messages held so far, so pointers to them end here. The mode was taken just
    // before, as the keys in the index depend on it.
    messages_ = std::exchange(source.messages_, {});
    // The index points at the messages, which move as they are.
    by_key_ = std::exchange(source.by_key_, {});
    by_name_ = std::exchange(source.by_name_, {});
    // The messages still name `source` as their cluster.
    for (const auto& message : messages_)
        message->cluster_ = this;
}

std::span<CANdbMessage* const> CANdbCluster::messages_with_key(uint32_t key) const
{
    const auto found = by_key_.find(key);
    if (found == by_key_.end())
        return {};
    return found->second.view();
}

CANdbMessage* CANdbCluster::find_message(uint32_t key) const
{
    const auto matches = messages_with_key(key);
    return matches.empty() ? nullptr : matches.front();
}

CANdbMessage* CANdbCluster::find_message_by_name(std::string_view name) const
{
    const auto found = by_name_.find(name);
    return found == by_name_.end() ? nullptr : found->second;
}

int CANdbCluster::decode_frame(uint32_t key, const uint8_t* data, size_t length, int64_t time_us,
                               CANdbKeyKind kind) const
{
    // The key is slot * CANDB_SUB_INDEX_COUNT + cycle, but outside sub-index mode messages are
    // entered without a cycle. The division drops it, so slot 5 is found in any cycle.
    const bool by_slot_alone = kind == CANdbKeyKind::slot_and_cycle && !sub_index_mode_;
    const auto matches = messages_with_key(by_slot_alone ? key / CANDB_SUB_INDEX_COUNT : key);
    for (const CANdbMessage* message : matches)
        message->decode(data, length, time_us);
    // Counts the messages found, whatever their signals made of the data.
    return int(matches.size());
}
