#pragma once

#include "netdb/attribute.h"
#include "netdb/lin_network.h"

/// The sections of an LDF as they stand. They come in any order, so their names are resolved only afterwards.
namespace ldf {

inline constexpr uint32_t max_frame_length = 8;

/// A name that another section defines, and the line that uses it.
struct Reference {
    std::string name;
    int line = 0;
};

struct Signal {
    uint32_t bit_length = 0;
    uint64_t initial_value = 0;
    std::vector<std::string> subscribers;
};

struct PlacedSignal {
    Reference signal;
    uint32_t start_bit = 0;
};

struct Frame {
    std::string name;
    uint32_t id = 0;
    std::string publisher;
    std::optional<uint32_t> length;
    std::vector<PlacedSignal> contents;
};

/// An event-triggered frame, which has an identifier of its own, or a sporadic one.
struct FrameGroup {
    std::string name;
    std::optional<uint32_t> id;
    std::string collision_table;
    std::vector<Reference> frames;
};

struct PhysicalRange {
    double raw_minimum = 0;
    double raw_maximum = 0;
    double factor = 1;
    double offset = 0;
    std::string unit;
};

struct Encoding {
    std::vector<PhysicalRange> ranges;
    std::vector<CANdbValueDescription> descriptions;
};

struct ConfigurableFrame {
    Reference frame;
    uint16_t message_id = 0; ///< LIN 2.0 only
};

struct Slave {
    CANdbLinSlave properties;
    std::vector<ConfigurableFrame> frames;
};

/// A slot: the name of a frame, or of a command whose arguments are names followed by numbers.
struct Slot {
    Reference subject;
    bool is_command = false;
    std::vector<std::string> names;
    std::vector<uint16_t> numbers;
    double delay_ms = 0;
};

struct ScheduleTable {
    std::string name;
    std::vector<Slot> entries;
};

struct Description {
    CANdbLinNetwork network; ///< without slaves and schedule tables
    std::vector<std::string> slave_names;
    std::map<std::string, Slave> slaves;
    std::map<std::string, Signal> signal_definitions;
    std::vector<Frame> frames;
    std::vector<FrameGroup> frame_groups;
    std::vector<ScheduleTable> schedule_tables;
    std::map<std::string, Encoding> encodings;
    std::map<std::string, Reference> encoding_of_signal;
};

} // namespace ldf
