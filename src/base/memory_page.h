#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

/// A window of bytes in an ECU's 32-bit address space. Views hold a page by shared pointer; its bytes may be read
/// and written from any thread. Operations answer 0, or -1 for failure.
class MemoryPage {
public:
    enum class ByteOrder { most_significant_first, least_significant_first };

    MemoryPage(uint32_t start_address, uint32_t length) : start_address_(start_address), length_(length) {}
    virtual ~MemoryPage() = default;

    uint32_t start_address() const { return start_address_; }
    uint32_t length() const { return length_; }
    /// The address behind the last byte: 2^32 for a page at the top of the address space.
    uint64_t end_address() const { return std::min(uint64_t(start_address_) + length_, uint64_t(1) << 32); }
    bool contains(uint64_t address) const { return address >= start_address_ && address < end_address(); }

    virtual void fill(uint8_t byte) = 0;
    /// Reads the whole range or, when any of it lies outside the page, nothing.
    virtual int read(uint32_t address, std::span<uint8_t> destination) const = 0;
    /// Writes what lies inside the page and drops the rest; fails when nothing does.
    virtual int write(uint32_t address, std::span<const uint8_t> source) = 0;
    /// Copies as many of the bytes as fit to the start of the page.
    virtual void copy(const QByteArray& bytes) = 0;
    virtual QByteArray contents() const = 0;

    /// One word of at most 4 bytes; 0 when it cannot be read.
    uint32_t read_value(uint32_t address) const;
    int write_value(uint32_t address, uint32_t value);

    uint32_t word_size = 1;
    ByteOrder byte_order = ByteOrder::most_significant_first;
    bool view_flag = true; ///< handed to the hex editor that shows the page
    bool selected = false; ///< chosen for an upload

private:
    uint32_t start_address_;
    uint32_t length_;
};

/// A page that owns its bytes, all 0 at first. They are taken from the system as zeroed memory that is only touched
/// when written, so a segment of gigabytes costs little until it is used; a page whose bytes the system cannot give
/// fails every read and write.
class MemoryBufferPage : public MemoryPage {
public:
    MemoryBufferPage(uint32_t start_address, uint32_t length);

    void fill(uint8_t byte) override;
    int read(uint32_t address, std::span<uint8_t> destination) const override;
    int write(uint32_t address, std::span<const uint8_t> source) override;
    void copy(const QByteArray& bytes) override;
    QByteArray contents() const override;

private:
    struct Release {
        void operator()(uint8_t* bytes) const { std::free(bytes); }
    };

    mutable std::mutex mutex_;
    std::unique_ptr<uint8_t[], Release> bytes_;
    bool written_ = false; ///< false while all bytes are still the system's zeros
};

enum class MemorySegmentType { empty, ram, rom, flash, eeprom, eprom, mem_mapped_io, io, registers, reserved };

/// "RAM", "FLASH" and so on; "UNDEF" for a number that is no type.
const char* memory_segment_type_name(MemorySegmentType type);

/// A page that mirrors one memory segment of an ECU.
class NamedMemoryPage : public MemoryBufferPage {
public:
    using MemoryBufferPage::MemoryBufferPage;

    const QString& name() const { return name_; }
    void set_name(const QString& name) { name_ = name; }

    MemorySegmentType segment_type = MemorySegmentType::empty;

private:
    QString name_;
};
