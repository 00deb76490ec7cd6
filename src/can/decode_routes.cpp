/*
 * Builds the routes that decode follows from a frame's key to its messages. Frame keys that lead
 * to the same database key get copies of one range in a shared message list. The room is set aside
 * in reset, which must run before add_route, and a key that finds no room is looked up in the
 * databases for each frame.
 */
#include "can/decode_routes.h"

#include "netdb/cluster_list.h"

#include <algorithm>

void CanDecodeRoutes::reset(const CANdbClusterList& databases)
{
    databases_ = &databases;
    std::size_t message_count = 0;
    for (const auto& cluster : databases.clusters())
        message_count += cluster->messages().size();
    // A message is found under its identifier and perhaps under its parameter group. Keys beyond these are decoded
    // with a look-up each time, and so are routes that no longer fit.
    constexpr std::size_t least_other_keys = 4096;
    // With 100 messages the minimum of 4096 is asked for, with 3000 it is 6000. The route tables
    // take their size from the capacity, because slot numbers index them directly.
    keys_.reset(std::max(least_other_keys, 2 * message_count));
    routes_.assign(keys_.capacity(), {});
    database_keys_.reset(2 * message_count);
    database_routes_.assign(database_keys_.capacity(), {});
    messages_.clear();
    messages_.reserve(2 * message_count);
}

CanDecodeRoutes::Route CanDecodeRoutes::add_route(uint32_t database_key)
{
    std::size_t count = 0;
    for (const auto& cluster : databases_->clusters())
        count += cluster->messages_with_key(database_key).size();
    // An empty range differs from the uncached default: later frames with this key end at once,
    // without another look-up.
    if (count == 0)
        return {0, 0};

    const CanKeySlots::Found found = database_keys_.find_or_add(database_key);
    if (found.slot == CanKeySlots::no_slot)
        return {};
    Route& route = database_routes_[found.slot];
    // A new key whose messages exceed the reserve keeps its uncached route, so the list is not
    // reallocated. With room for 10 and 9 held, a key with 2 messages is left out.
    if (!found.is_new || messages_.size() + count > messages_.capacity())
        return route;

    // The start index has to be taken before the messages are appended.
    route = {uint32_t(messages_.size()), uint32_t(count)};
    for (const auto& cluster : databases_->clusters())
        std::ranges::copy(cluster->messages_with_key(database_key), std::back_inserter(messages_));
    return route;
}

void CanDecodeRoutes::decode_uncached(uint32_t database_key, const uint8_t* data, std::size_t length,
                                      int64_t time_us) const
{
    if (databases_)
        databases_->decode_frame(database_key, data, length, time_us);
}

void CanDecodeRoutes::decode_message(const CANdbMessage& message, const uint8_t* data, std::size_t length,
                                     int64_t time_us)
{
    message.decode(data, length, time_us);
}
