/*
 * Turns a parsed LDF description into a cluster: the nodes, then the frames with their signals,
 * then the event-triggered frames, and the schedule tables last. The order matters, because the
 * last two look up frames by name in the cluster. Sporadic groups add no message and appear only
 * in the schedule. An undefined signal or frame throws and ends the build, while an undefined
 * encoding only gives a warning.
 */
#include "netdb/ldf/builder.h"

#include "base/utf8.h"
#include "netdb/cluster.h"
#include "netdb/file_io.h"
#include "netdb/ldf/schedule.h"
#include "netdb/text_scanner.h"

#include <algorithm>
#include <cmath>

namespace ldf {
namespace {

/// LIN 1.x derives the length of a frame that states none from its identifier.
uint32_t implied_length(uint32_t id)
{
    // The top two of the six identifier bits choose the entry: 0x25 >> 4 is 2, which gives 4
    // bytes. The mask keeps the index inside the table, as the parser lets larger identifiers
    // through with a warning.
    constexpr std::array<uint32_t, 4> by_top_bits{2, 2, 4, 8};
    return by_top_bits[(id & LIN_MAX_ID) >> 4];
}

// Keeps references only, so the description, the cluster and the io must outlive it.
class Builder {
    Q_DECLARE_TR_FUNCTIONS(LdfBuilder)

public:
    Builder(const Description& description, CANdbCluster& cluster, const CANdbFileIo& io)
        : description_(description), cluster_(cluster), io_(io)
    {
    }

    void add_nodes();
    void add_frame(const Frame& frame);
    void add_event_triggered_frame(const FrameGroup& group);

private:
    void add_signal(const PlacedSignal& placed, CANdbMessage& message);
    void apply_encoding(const Reference& name, CANdbSignal& signal);

    const Description& description_;
    CANdbCluster& cluster_;
    const CANdbFileIo& io_;
};

void Builder::add_nodes()
{
    // Needs the network that build_cluster stores in the cluster beforehand.
    CANdbLinNetwork& network = *cluster_.lin;
    if (!network.master.empty())
        cluster_.nodes.emplace_back().name = network.master;
    for (const std::string& name : description_.slave_names) {
        cluster_.nodes.emplace_back().name = name;
        CANdbLinSlave& slave = network.slaves.emplace_back();
        if (const auto found = description_.slaves.find(name); found != description_.slaves.end())
            slave = found->second.properties;
        // Set after the copy, which replaces the whole entry; the parser puts the name only into
        // the map's key.
        slave.name = name;
        if (slave.protocol_version.empty())
            slave.protocol_version = network.protocol_version;
    }
}

void Builder::add_frame(const Frame& frame)
{
    auto message = std::make_unique<CANdbMessage>();
    message->set_name(frame.name);
    message->id = frame.id;
    // A stated length of 0 counts as stated; only a missing one is derived.
    message->length = frame.length.value_or(implied_length(frame.id));
    // Must come before the signals, which write their initial values into this buffer. Bits that
    // no signal covers stay 1.
    message->initial_data.assign(message->length, 0xff);
    if (!frame.publisher.empty())
        message->transmitters.push_back(frame.publisher);
    else if (frame.id == LIN_MASTER_REQUEST_ID)
        message->transmitters.push_back(description_.network.master);
    for (const PlacedSignal& placed : frame.contents)
        add_signal(placed, *message);
    cluster_.add_message(std::move(message));
}

// It has no signals of its own: the first byte of each response says which frame it is.
void Builder::add_event_triggered_frame(const FrameGroup& group)
{
    auto message = std::make_unique<CANdbMessage>();
    message->set_name(group.name);
    message->id = *group.id;
    // The parser's lists hold at least one name, so there is a front. Its frame must already be in
    // the cluster.
    message->length = find_frame(cluster_, group.frames.front()).length;
    cluster_.add_message(std::move(message));
}

void Builder::add_signal(const PlacedSignal& placed, CANdbMessage& message)
{
    const auto& [name, line] = placed.signal;
    const auto found = description_.signal_definitions.find(name);
    if (found == description_.signal_definitions.end())
        throw TextScanner::Error{line, tr("Signal '%1' is not defined").arg(from_utf8(name))};
    const Signal& definition = found->second;

    CANdbSignal& signal = *message.add_signal(std::make_unique<CANdbSignal>());
    signal.set_name(name);
    signal.start_bit = placed.start_bit;
    signal.bit_length = definition.bit_length;
    signal.value_type = CANdbValueType::unsigned_int;
    // The full unsigned range, 255 for 8 bits; an encoding with physical ranges replaces it below.
    signal.maximum = std::ldexp(1.0, int(signal.bit_length)) - 1;
    signal.receivers = definition.subscribers;
    if (const auto encoding = description_.encoding_of_signal.find(name);
        encoding != description_.encoding_of_signal.end())
        apply_encoding(encoding->second, signal);
    signal.update_conversion_kind();

    // A misfit is only a warning: the signal stays in the message.
    if (signal.encode_int(message.initial_data.data(), message.length, int64_t(definition.initial_value)) != 0)
        io_.warning(line, tr("Signal '%1' does not fit into its frame").arg(from_utf8(name)));
}

// A signal has one factor and one offset: those of the widest range.
void Builder::apply_encoding(const Reference& name, CANdbSignal& signal)
{
    const auto found = description_.encodings.find(name.name);
    if (found == description_.encodings.end()) {
        io_.warning(name.line, tr("Encoding '%1' is not defined").arg(from_utf8(name.name)));
        return;
    }
    const auto& [ranges, descriptions] = found->second;
    // Taken before the ranges are looked at, so that a signal with logical values alone still gets
    // its texts.
    signal.value_descriptions = descriptions;
    if (ranges.empty())
        return;

    const auto width = [](const PhysicalRange& range) { return range.raw_maximum - range.raw_minimum; };
    // A copy, which the loop may widen. Of equally wide ranges the first one wins.
    PhysicalRange scale = std::ranges::max(ranges, {}, width);
    bool is_uniform = true;
    for (const PhysicalRange& range : ranges) {
        if (range.factor == scale.factor && range.offset == scale.offset) {
            // Ranges of the same scale merge: 0 to 99 and 100 to 250 become 0 to 250. Gaps between
            // them are covered too.
            scale.raw_minimum = std::min(scale.raw_minimum, range.raw_minimum);
            scale.raw_maximum = std::max(scale.raw_maximum, range.raw_maximum);
        } else {
            is_uniform = false;
        }
    }
    if (!is_uniform) {
        const QString text = tr("Signal '%1' has several scales; that of the raw values %2 to %3 is used for all");
        io_.warning(name.line, text.arg(from_utf8(signal.name())).arg(scale.raw_minimum).arg(scale.raw_maximum));
    }

    signal.factor = scale.factor;
    signal.offset = scale.offset;
    signal.unit = scale.unit;
    signal.minimum = signal.to_physical(scale.raw_minimum);
    signal.maximum = signal.to_physical(scale.raw_maximum);
    // A negative factor makes the lowest raw value the highest physical one.
    if (signal.minimum > signal.maximum)
        std::swap(signal.minimum, signal.maximum);
}

} // namespace

void build_cluster(const Description& description, CANdbCluster& cluster, const CANdbFileIo& io)
{
    cluster.lin = description.network;
    Builder builder(description, cluster, io);
    builder.add_nodes();
    for (const Frame& frame : description.frames)
        builder.add_frame(frame);
    for (const FrameGroup& group : description.frame_groups) {
        // Only groups with an identifier go in, which add_event_triggered_frame reads unchecked.
        if (group.id)
            builder.add_event_triggered_frame(group);
    }
    cluster.lin->schedule_tables = resolve_schedule_tables(description, cluster, io);
}

} // namespace ldf
