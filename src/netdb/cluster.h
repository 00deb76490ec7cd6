#pragma once

#include "netdb/lin_network.h"
#include "netdb/message.h"

#include <span>
#include <unordered_map>

/// A control unit on the network.
struct CANdbNode {
    std::string name;
    std::string comment;
    CANdbAttributes attributes;

    bool operator==(const CANdbNode&) const = default;
};

/// A named set of value descriptions.
struct CANdbValueTable {
    std::string name;
    std::vector<CANdbValueDescription> entries;

    bool operator==(const CANdbValueTable&) const = default;
};

/// An environment variable that a database declares.
struct CANdbEnvVar {
    enum class Type { integer = 0, real = 1, text = 2 };

    std::string name;
    Type type = Type::integer;
    double minimum = 0;
    double maximum = 0;
    std::string unit;
    double initial_value = 0;
    uint32_t id = 0;
    uint32_t access = 0; ///< bit 0 read, bit 1 write; 0 is unrestricted
    std::vector<std::string> access_nodes;
    std::optional<uint32_t> data_size; ///< set for a variable that holds a block of bytes
    std::string comment;
    std::vector<CANdbValueDescription> value_descriptions;
    CANdbAttributes attributes;

    bool operator==(const CANdbEnvVar&) const = default;
};

/// One network database. Once it is filled, any number of threads may search it and decode with it.
class CANdbCluster {
public:
    CANdbCluster() = default;
    CANdbCluster(const CANdbCluster&) = delete;
    CANdbCluster& operator=(const CANdbCluster&) = delete;

    std::string version;
    std::string comment;
    std::vector<CANdbNode> nodes;
    std::vector<CANdbValueTable> value_tables;
    std::vector<CANdbEnvVar> env_vars;
    std::vector<CANdbAttributeDefinition> attribute_definitions;
    CANdbAttributes attributes;
    std::optional<CANdbLinNetwork> lin; ///< set for a LIN description

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }

    /// In sub-index mode a message is found under the FlexRay key of each cycle in which it is sent.
    bool sub_index_mode() const { return sub_index_mode_; }
    void set_sub_index_mode(bool on);

    /// Inserts before position `index`, or appends when that is out of range. Returns the message, null for none.
    CANdbMessage* add_message(std::unique_ptr<CANdbMessage> message, int index = -1);
    const std::vector<std::unique_ptr<CANdbMessage>>& messages() const { return messages_; }
    /// Makes room for `count` messages in all, for a cluster that is about to get many.
    void reserve_messages(std::size_t count);
    /// Needed only after a change to the name or the addressing of a message that was already added.
    void rebuild_index();
    /// Replaces everything but the name with what `source` holds, which is left without messages.
    void take_contents(CANdbCluster& source);

    /// `key` is a `CANdbMessage::key`, a `candb_pgn_key` or, in sub-index mode, a FlexRay key.
    CANdbMessage* find_message(uint32_t key) const;
    CANdbMessage* find_message_by_pgn(uint32_t pgn) const { return find_message(candb_pgn_key(pgn)); }
    CANdbMessage* find_message_by_name(std::string_view name) const;
    /// All messages with that key (see `find_message`), in order of adding.
    std::span<CANdbMessage* const> messages_with_key(uint32_t key) const;

    /// Calls the signal listeners of all messages with that key and returns the number of those messages.
    int decode_frame(uint32_t key, const uint8_t* data, size_t length, int64_t time_us,
                     CANdbKeyKind kind = CANdbKeyKind::identifier) const;

private:
    struct NameHash : std::hash<std::string_view> {
        using is_transparent = void;
    };

    /// The messages under one key: mostly one, which then needs no list.
    class KeyedMessages {
    public:
        void add(CANdbMessage* message);
        std::span<CANdbMessage* const> view() const;

    private:
        CANdbMessage* first_ = nullptr;
        std::vector<CANdbMessage*> all_; ///< empty while there is only the first
    };

    void add_to_index(CANdbMessage& message);

    std::string name_;
    bool sub_index_mode_ = false;
    std::vector<std::unique_ptr<CANdbMessage>> messages_;
    std::unordered_map<uint32_t, KeyedMessages> by_key_;
    std::unordered_map<std::string, CANdbMessage*, NameHash, std::equal_to<>> by_name_;
};
