#pragma once

// The monitor protocol. We send a letter, the monitor echoes it, and 'O' acknowledges:
//
//   'S'  start               'N' a3 a2 a1 a0   set the address      'I' n        read n bytes
//   'E'  end                 'H'               call the address     'J' n bytes  write n bytes
//   'B'  the monitor answers a count and that many console characters, and no 'O'
//
// In front of an echo the monitor may put any number of pairs of 'C' and a console character.

#include "platform/serial_port.h"

#include <functional>
#include <string>

/// The master's end of the line to a monitor in an ECU. One thread at a time uses it. Requests answer 0, -1 when a
/// byte did not come in time, or -2 for a wrong answer; there is no retry.
class ZelControllerLink {
public:
    /// How long the link may keep its thread waiting.
    enum class Patience {
        unlimited, ///< console text may delay an echo for ever
        brief,     ///< only for one more time-out
        ending,    ///< the same, and after a time-out no further request is tried
    };

    struct Owner {
        std::function<void(const std::string& line)> console_line;
        std::function<Patience()> patience;
    };

    /// With `echo`, every byte sent comes back from a K-line adapter and is dropped.
    ZelControllerLink(const platform::SerialSettings& settings, bool echo, Owner owner);

    /// Empty when the port is open.
    const QString& error_text() const { return error_text_; }

    int start_monitor() { return counted_command('S'); }
    int end_monitor() { return counted_command('E'); }
    /// At most 255 bytes. After a failure, what had arrived is in place.
    int read_memory(uint32_t address, std::span<uint8_t> bytes);
    int write_memory(uint32_t address, std::span<const uint8_t> bytes);
    int call_function(uint32_t address);

private:
    /// Runs the steps of a request, which throw its result code when they fail.
    int exchange(const std::function<void()>& steps);
    int counted_command(uint8_t letter);
    void poll_console();
    void set_address(uint32_t address);
    void request(uint8_t letter);
    void expect_acknowledge();

    void send_byte(uint8_t byte);
    std::optional<uint8_t> try_receive_byte();
    uint8_t receive_byte();
    void console_char(uint8_t character);

    platform::SerialPort port_;
    const bool echo_;
    const Owner owner_;
    QString error_text_;
    std::string console_line_;
    unsigned request_count_ = 0;
    bool given_up_ = false;
};
