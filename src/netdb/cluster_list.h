#pragma once

#include "netdb/cluster.h"

/// The databases of one interface, in load order. Each search gives the first match, or null.
class CANdbClusterList {
public:
    /// Returns the cluster, which the list now owns.
    CANdbCluster* append(std::unique_ptr<CANdbCluster> cluster);
    void clear() { clusters_.clear(); }

    const std::vector<std::unique_ptr<CANdbCluster>>& clusters() const { return clusters_; }
    /// The messages of all clusters, in order.
    std::vector<CANdbMessage*> messages() const;

    /// `key` is an identifier, with `CANDB_KEY_EXTENDED` if it has 29 bits.
    CANdbMessage* find_message(uint32_t key) const;
    /// Only the low 17 bits of `pgn` count.
    CANdbMessage* find_message_by_pgn(uint32_t pgn) const { return find_message(candb_pgn_key(pgn)); }
    CANdbMessage* find_message_by_name(std::string_view name) const;

    /// Calls the signal listeners of all messages with that key and returns the number of those messages.
    /// Allocates nothing. A J1939 frame whose identifier matched nothing can be offered again under its
    /// `candb_pgn_key`; a FlexRay frame comes with `CANdbKeyKind::slot_and_cycle`.
    int decode_frame(uint32_t key, const uint8_t* data, size_t length, int64_t time_us,
                     CANdbKeyKind kind = CANdbKeyKind::identifier) const;

private:
    std::vector<std::unique_ptr<CANdbCluster>> clusters_;
};
