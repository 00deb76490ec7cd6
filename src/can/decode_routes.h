#pragma once

#include "can/key_slots.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CANdbClusterList;
class CANdbMessage;

/// The database messages that decode the frames of each key, looked up when the key first comes and kept for the
/// frames after it. Reset it whenever the databases or the way a key finds its messages change.
class CanDecodeRoutes {
public:
    /// Forgets every key, and makes room for those that the databases name, so that frames allocate nothing.
    void reset(const CANdbClusterList& databases);

    /// Has the messages for `key`, of all databases in their order, decode the frame's data. On the key's first
    /// coming `database_key()` gives the key under which they are found in the databases.
    template <class DatabaseKey>
    void decode(uint32_t key, DatabaseKey database_key, const uint8_t* data, std::size_t length, int64_t time_us)
    {
        const CanKeySlots::Found found = keys_.find_or_add(key);
        if (found.slot != CanKeySlots::no_slot && found.is_new)
            routes_[found.slot] = add_route(database_key());
        if (found.slot == CanKeySlots::no_slot || routes_[found.slot].first == uncached)
            return decode_uncached(database_key(), data, length, time_us);
        const Route& route = routes_[found.slot];
        for (uint32_t index = route.first, end = route.first + route.count; index < end; ++index)
            decode_message(*messages_[index], data, length, time_us);
    }

private:
    static constexpr uint32_t uncached = UINT32_MAX;
    struct Route {
        uint32_t first = uncached;
        uint32_t count = 0;
    };
    Route add_route(uint32_t database_key);
    void decode_uncached(uint32_t database_key, const uint8_t* data, std::size_t length, int64_t time_us) const;
    static void decode_message(const CANdbMessage& message, const uint8_t* data, std::size_t length, int64_t time_us);

    const CANdbClusterList* databases_ = nullptr;
    CanKeySlots keys_;
    std::vector<Route> routes_; ///< by slot
    /// Many identifiers can lead to one key of the databases, as the source addresses of a parameter group do: they
    /// share its route, so that the messages are held once for each key of the databases.
    CanKeySlots database_keys_;
    std::vector<Route> database_routes_;        ///< by slot of `database_keys_`
    std::vector<const CANdbMessage*> messages_; ///< the routes' messages one after another, reserved in full
};
