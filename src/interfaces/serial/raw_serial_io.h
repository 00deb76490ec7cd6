#pragma once

#include "base/ring_buffer.h"
#include "platform/event.h"
#include "platform/serial_port.h"

#include <functional>
#include <thread>

/// What a serial line reports besides bytes. The numbers are the addresses of the script triggers.
enum class SerialEvent : uint32_t { character = 1000, line_break, cts, dsr, ring };

/// Takes the marks of `SerialPort::Breaks::marked` out of the received bytes.
class SerialMarkDecoder {
public:
    static constexpr int nothing = -1;
    static constexpr int line_break = -2;

    /// The data byte that this one completes, or one of the above.
    int decode(uint8_t byte);

private:
    int marks_seen_ = 0;
};

/// Serves an open port on a thread of its own, so that a busy script loses no byte. One thread at a time queues and
/// takes bytes.
class ZelRawSerialIo {
public:
    /// These are called on the I/O thread.
    struct Owner {
        std::function<void(SerialEvent event, bool level)> line_event;
        std::function<void()> hung_up;
    };

    ZelRawSerialIo(std::unique_ptr<platform::SerialPort> port, Owner owner);
    ~ZelRawSerialIo() { stop(); }

    /// Opens the port and starts the thread. Answers the text of a failure, else an empty one.
    QString start(const platform::SerialSettings& settings);
    /// Sends what is queued, for a second at most, and closes the port.
    void stop();
    bool is_running() const { return thread_.joinable(); }

    /// False when the queue is full. Bytes queued before the start wait for it.
    bool queue_transmit(uint8_t byte);
    bool take_received(uint8_t& byte) { return received_.pop(byte); }
    std::size_t received_count() const { return received_.count(); }
    /// Set whenever bytes have arrived.
    ZelEvent& receive_event() { return receive_event_; }
    platform::SerialPort& port() { return *port_; }

private:
    void run();
    void receive();
    void transmit();
    void sample_lines();
    void drain();
    void note_hang_up();

    const std::unique_ptr<platform::SerialPort> port_;
    const Owner owner_;
    ZelRingBuffer<uint8_t> received_;
    ZelRingBuffer<uint8_t> to_transmit_;
    ZelEvent receive_event_;
    ZelEvent transmit_event_;
    ZelEvent stop_event_;
    std::thread thread_;

    // The thread's own
    SerialMarkDecoder decoder_;
    std::optional<platform::SerialPort::InputLines> lines_;
    bool connected_ = false;
};
