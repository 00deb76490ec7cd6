#pragma once

#include "base/packet_source.h"
#include "base/ring_buffer.h"

/// Keeps packets as records, oldest first. One thread at a time writes, through `on_packet`, and may allocate; all
/// other operations belong to the one reader, which reaches any record in constant time.
class ZelPacketStore : public ZelPacketListener {
public:
    explicit ZelPacketStore(std::size_t maximum_bytes);

    /// Stores the packet; when it does not fit, stores nothing of it, raises the overflow flag and answers -1.
    int on_packet(ZelPacket& packet) override;

    /// Drops all records and lowers the overflow flag.
    void clear();
    bool has_overflowed() const { return overflowed_; }
    std::size_t record_count() const { return records_.count(); }
    std::size_t byte_count() const { return bytes_.count(); }
    std::size_t maximum_bytes() const { return bytes_.maximum(); }

    /// Copies a record into a packet of the format it was stored with: 0, or -1 when there is no such record.
    int read_record(std::size_t index, ZelPacket& packet) const;
    /// The flags of a stored record, which a display changes to select it.
    uint8_t& record_flags(std::size_t index) { return bytes_[byte_index(index)]; }

    /// Drops up to n oldest records and answers how many were missing.
    std::size_t skip_head_records(std::size_t n);

    /// `read_record` at the cursor.
    int peek_record(ZelPacket& packet) const { return read_record(records_.cursor_index(), packet); }
    /// Answers the steps not taken.
    int64_t move_cursor_records(int64_t n) { return records_.advance_cursor(n); }
    std::size_t cursor_index() const { return records_.cursor_index(); }

private:
    struct Record {
        uint64_t start; ///< position in `bytes_`
        uint16_t length;
    };

    int write_record(ZelPacket& packet);
    std::size_t byte_index(std::size_t index) const { return records_[index].start - bytes_.head_position(); }

    ZelRingBuffer<uint8_t> bytes_;
    ZelRingBuffer<Record> records_;
    std::atomic<uint16_t> last_length_ = 0;
    std::atomic<bool> overflowed_ = false;
};
