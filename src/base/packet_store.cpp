#include "base/packet_store.h"

namespace {

constexpr std::size_t initial_bytes = 262144;
constexpr std::size_t block_bytes = 16384;
constexpr std::size_t records_per_block = 4096;

} // namespace

// The record ring can hold the most records that fit into the bytes, so that only those run full.
ZelPacketStore::ZelPacketStore(std::size_t maximum_bytes)
    : bytes_(initial_bytes, block_bytes, maximum_bytes),
      records_(records_per_block, records_per_block, maximum_bytes / ZelPacketFormat::header_size + 1)
{
}

int ZelPacketStore::on_packet(ZelPacket& packet)
{
    const int result = write_record(packet);
    if (result != 0)
        overflowed_ = true;
    return result;
}

void ZelPacketStore::clear()
{
    skip_head_records(record_count());
    last_length_ = 0;
    overflowed_ = false;
}

int ZelPacketStore::read_record(std::size_t index, ZelPacket& packet) const
{
    if (index >= record_count())
        return -1;
    const std::size_t length = records_[index].length;
    if (length < packet.format().minimum_size() || length > packet.data_.size())
        return -1;
    bytes_.read(byte_index(index), std::span(packet.data_).first(length));
    packet.size_ = length;
    return 0;
}

std::size_t ZelPacketStore::skip_head_records(std::size_t n)
{
    const std::size_t dropped = std::min(n, record_count());
    if (dropped > 0) {
        const std::size_t bytes = byte_index(dropped - 1) + records_[dropped - 1].length;
        records_.advance_head(dropped);
        bytes_.advance_head(bytes);
    }
    return n - dropped;
}

// Packets come from the message window and from plug-ins, not along the path of a frame, and a script may write a great
// many lines at once: the writer makes the memory that it needs as it goes.
int ZelPacketStore::write_record(ZelPacket& packet)
{
    packet.seal(last_length_);
    const Record record{bytes_.write_position(), uint16_t(packet.record().size())};
    bytes_.provision(record.length);
    records_.provision(1);
    if (!records_.has_room(1) || bytes_.push_all(packet.record()) != 0)
        return -1;
    last_length_ = record.length;
    return records_.push(record);
}
