#pragma once

#include "platform/descriptor.h"

#include <QStringList>

#include <cstdint>
#include <optional>

namespace platform {

/// The numbers are those of configuration files. Values that mean nothing give 8 bits, no parity and one stop bit.
struct SerialSettings {
    enum Parity { no_parity, even_parity, odd_parity };
    static constexpr int one_and_a_half_stop_bits = 15;

    QString port = "COM1";
    int bit_rate = 19200;
    int stop_bits = 1;
    int character_size = 8;
    int parity = no_parity;

    bool operator==(const SerialSettings&) const = default;
};

/// "COMn" is /dev/ttyS(n-1), an absolute path is itself, and any other name lies in /dev.
QString serial_device_path(const QString& port);
/// The paths of the USB serial adapters that are plugged in.
QStringList usb_serial_devices();
/// The terminal's control flags for these settings.
uint32_t serial_control_flags(const SerialSettings& settings);

/// A serial port, raw, exclusive and without flow control. Only `wait` ever blocks.
class SerialPort {
public:
    /// With `marked`, a break arrives as FF 00 00, a byte with a line error as FF 00 and the byte, and FF as FF FF.
    enum class Breaks { ignored, marked };
    enum class OutputLine { rts, dtr };
    struct InputLines {
        bool cts = false;
        bool dsr = false;
        bool ring = false;
    };
    struct Failure {
        enum class Step { open, get_state, set_state, purge } step;
        int error_number;
    };
    static constexpr int gone = -1;

    virtual ~SerialPort() { close(); }

    std::optional<Failure> open(const SerialSettings& settings, Breaks breaks);
    void close();
    bool is_open() const { return bool(device_); }

    /// These answer the number of bytes, which may be 0, or `gone` when the device has hung up or is not open.
    int read(std::span<uint8_t> bytes);
    int write(std::span<const uint8_t> bytes);
    /// Waits until the port can be read or written, as asked, or one of the others is readable. False on time-out.
    bool wait(bool to_read, bool to_write, int timeout_ms, std::span<const Handle> others = {});
    /// Whether the system still holds written bytes.
    bool is_sending() const;

    /// Nothing for a device without modem lines.
    virtual std::optional<InputLines> input_lines() const;
    virtual bool set_line(OutputLine line, bool level);

private:
    Descriptor device_;
};

} // namespace platform
