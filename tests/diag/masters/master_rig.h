#pragma once

#include "diag/masters/ecu_master.h"
#include "ecudesc/model/log_listener.h"
#include "interfaces/scripting/seed_key_handler.h"
#include "support/simulated_ecu.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace masters_test {

using Bytes = std::vector<uint8_t>;
using test_support::SimulatedEcu;
using namespace std::chrono_literals;

/// Does `step` over and over on a thread of its own, `pause` apart, until `stop` or its end: an ECU that keeps
/// talking while a command waits.
class Chatter {
public:
    explicit Chatter(std::function<void()> step, std::chrono::milliseconds pause = 0ms)
        : thread_([step = std::move(step), pause](std::stop_token stop) {
              while (!stop.stop_requested()) {
                  step();
                  std::this_thread::sleep_for(pause);
              }
          })
    {
    }

    /// Returns once the step in progress has ended.
    void stop()
    {
        thread_.request_stop();
        thread_.join();
    }

private:
    std::jthread thread_;
};

/// Keeps what a master logs, as one text.
class CapturedLog : public PhLogListener {
public:
    std::string text() const
    {
        std::lock_guard lock(mutex_);
        return text_;
    }

private:
    void write(Level level, const std::string& text) override
    {
        std::lock_guard lock(mutex_);
        text_ += text;
        if (level != Level::text)
            text_ += '\n';
    }

    mutable std::mutex mutex_;
    std::string text_;
};

/// The key is the seed, every byte XOR 0x5a, as the simulated ECU expects unless told otherwise.
class XorKey : public SeedKeyHandler {
public:
    Result compute_key(std::span<const uint8_t> seed, std::span<uint8_t> key) override
    {
        seeds.emplace_back(seed.begin(), seed.end());
        const std::size_t length = std::min(seed.size(), key.size());
        for (std::size_t i = 0; i < length; ++i)
            key[i] = seed[i] ^ 0x5a;
        return {.status = 1, .key_length = reported_length ? reported_length : length};
    }

    std::vector<Bytes> seeds;
    std::size_t reported_length = 0;
};

/// An entry that keeps every value that reaches it.
class RecordingEntry : public DaqEntry {
public:
    using DaqEntry::DaqEntry;

    void store(std::span<const uint8_t> bytes, EcuTime time) override
    {
        std::lock_guard lock(mutex_);
        values_.emplace_back(bytes.begin(), bytes.end());
        times_.push_back(time);
    }

    std::vector<Bytes> values() const
    {
        std::lock_guard lock(mutex_);
        return values_;
    }
    std::vector<EcuTime> times() const
    {
        std::lock_guard lock(mutex_);
        return times_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Bytes> values_;
    std::vector<EcuTime> times_;
};

/// A master whose `transmit` reaches the simulated ECU, which answers at once, and whose frames come back through
/// `receive`. Every packet sent is kept.
template <class Master>
class Wired : public Master {
public:
    template <class... Arguments>
    explicit Wired(SimulatedEcu& ecu, Arguments&&... arguments)
        : Master(std::forward<Arguments>(arguments)...), ecu_(ecu)
    {
        this->set_log(&log);
        this->set_response_timeout(200ms);
        // The test's threads take turns at being the bus thread.
        ecu_.set_sender([this](uint32_t identifier, std::span<const uint8_t> frame) {
            std::lock_guard lock(bus_mutex_);
            this->set_frame_time({7, 11});
            this->receive(identifier, frame);
        });
    }
    ~Wired() override { ecu_.set_sender({}); }

    int transmit(std::span<const uint8_t> packet) override
    {
        {
            std::lock_guard lock(mutex_);
            sent_.emplace_back(packet.begin(), packet.end());
        }
        if (transmit_result != 0)
            return transmit_result;
        ecu_.receive(packet);
        return 0;
    }

    std::vector<Bytes> sent() const
    {
        std::lock_guard lock(mutex_);
        return sent_;
    }
    void clear_sent()
    {
        std::lock_guard lock(mutex_);
        sent_.clear();
    }

    RecordingEntry& add_entry(DaqList& list, uint32_t address, uint32_t size, uint32_t extension = 0,
                              const char* name = "entry")
    {
        auto entry = std::make_unique<RecordingEntry>(list.event_channel(), address, extension, size);
        entry->set_name(name);
        auto& kept = *entry;
        list.add_entry(std::move(entry));
        return kept;
    }

    DaqList& add_list(uint32_t event_channel, uint32_t dto_identifier = DaqList::any_identifier)
    {
        auto list = std::make_unique<DaqList>(*this, event_channel);
        list->set_dto_identifier(dto_identifier);
        auto& kept = *list;
        this->add_daq_list(std::move(list));
        return kept;
    }

    CapturedLog log;
    int transmit_result = 0;

private:
    SimulatedEcu& ecu_;
    std::mutex bus_mutex_;
    mutable std::mutex mutex_;
    std::vector<Bytes> sent_;
};

/// The packets' first bytes: their command codes.
inline Bytes codes_of(const std::vector<Bytes>& packets, std::size_t at = 0)
{
    Bytes codes;
    for (const auto& packet : packets)
        codes.push_back(packet.size() > at ? packet[at] : 0);
    return codes;
}

/// "%02x " for every byte.
inline std::string hex_text(const Bytes& bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (const uint8_t byte : bytes)
        text += {digits[byte >> 4], digits[byte & 0xf], ' '};
    return text;
}

inline Bytes big_endian(uint32_t value, std::size_t size)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[size - 1 - i] = uint8_t(value >> 8 * i);
    return bytes;
}

} // namespace masters_test
