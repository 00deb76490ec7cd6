/*
 * Chains the databases in load order: searches ask one cluster after another and stop at the first
 * hit, while decoding goes through them all.
 */
#include "netdb/cluster_list.h"

CANdbCluster* CANdbClusterList::append(std::unique_ptr<CANdbCluster> cluster)
{
    // A null cluster is not added, so the loops below can use the pointers unchecked.
    return cluster ? clusters_.emplace_back(std::move(cluster)).get() : nullptr;
}

std::vector<CANdbMessage*> CANdbClusterList::messages() const
{
    std::vector<CANdbMessage*> all;
    for (const auto& cluster : clusters_) {
        for (const auto& message : cluster->messages())
            all.push_back(message.get());
    }
    return all;
}

CANdbMessage* CANdbClusterList::find_message(uint32_t key) const
{
    for (const auto& cluster : clusters_) {
        if (CANdbMessage* message = cluster->find_message(key))
            return message;
    }
    return nullptr;
}

CANdbMessage* CANdbClusterList::find_message_by_name(std::string_view name) const
{
    for (const auto& cluster : clusters_) {
        if (CANdbMessage* message = cluster->find_message_by_name(name))
            return message;
    }
    return nullptr;
}

int CANdbClusterList::decode_frame(uint32_t key, const uint8_t* data, size_t length, int64_t time_us,
                                   CANdbKeyKind kind) const
{
    int matches = 0;
    // Does not stop at a match: if two clusters hold one message each under the key, both decode
    // and the result is 2.
    for (const auto& cluster : clusters_)
        matches += cluster->decode_frame(key, data, length, time_us, kind);
    return matches;
}
