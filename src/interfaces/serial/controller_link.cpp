#include "interfaces/serial/controller_link.h"

#include "config/config.h"
#include "interfaces/signal_if.h"

#include <QDeadlineTimer>

namespace {

using platform::SerialPort;

constexpr int byte_timeout_ms = 200;
constexpr std::size_t longest_console_line = 80;
constexpr unsigned requests_per_console_poll = 4;
constexpr uint8_t acknowledge = 'O';
constexpr uint8_t console_pair = 'C';

struct RequestFailed {
    ZelCommunicationStatus status;
};

char printable(uint8_t byte)
{
    return byte > ' ' && byte <= '~' ? char(byte) : ' ';
}

QString failure_text(const SerialPort::Failure& failure, const QString& port)
{
    switch (failure.step) {
    case SerialPort::Failure::Step::open: break;
    case SerialPort::Failure::Step::get_state: return "Failed to build DCB";
    case SerialPort::Failure::Step::set_state:
    case SerialPort::Failure::Step::purge: return "Failed to set comm state";
    }
    return QString("Create File '%1' failed: %2 !")
        .arg(platform::serial_device_path(port), QString::number(failure.error_number));
}

} // namespace

ZelControllerLink::ZelControllerLink(const platform::SerialSettings& settings, bool echo, Owner owner)
    : echo_(echo), owner_(std::move(owner))
{
    if (const auto failure = port_.open(settings, SerialPort::Breaks::ignored))
        error_text_ = failure_text(*failure, settings.port);
}

int ZelControllerLink::read_memory(uint32_t address, std::span<uint8_t> bytes)
{
    return exchange([&] {
        if (++request_count_ % requests_per_console_poll == 0)
            poll_console();
        set_address(address);
        request('I');
        send_byte(uint8_t(bytes.size()));
        for (uint8_t& byte : bytes)
            byte = receive_byte();
        expect_acknowledge();
    });
}

int ZelControllerLink::write_memory(uint32_t address, std::span<const uint8_t> bytes)
{
    return exchange([&] {
        set_address(address);
        request('J');
        send_byte(uint8_t(bytes.size()));
        for (const uint8_t byte : bytes)
            send_byte(byte);
        expect_acknowledge();
    });
}

int ZelControllerLink::call_function(uint32_t address)
{
    return exchange([&] {
        set_address(address);
        request('H');
        expect_acknowledge();
    });
}

int ZelControllerLink::exchange(const std::function<void()>& steps)
{
    if (given_up_ || !port_.is_open())
        return communication_timeout;
    try {
        steps();
        return communication_ok;
    } catch (const RequestFailed& failure) {
        // A script that reads in a loop would otherwise hold up the stop by a time-out a pass.
        given_up_ = failure.status == communication_timeout && owner_.patience() == Patience::ending;
        return failure.status;
    }
}

int ZelControllerLink::counted_command(uint8_t letter)
{
    ++request_count_;
    given_up_ = false;
    return exchange([&] {
        request(letter);
        expect_acknowledge();
    });
}

void ZelControllerLink::poll_console()
{
    request('B');
    for (int count = receive_byte(); count > 0; --count)
        console_char(receive_byte());
}

void ZelControllerLink::set_address(uint32_t address)
{
    request('N');
    for (const int shift : {24, 16, 8, 0})
        send_byte(uint8_t(address >> shift));
    expect_acknowledge();
}

void ZelControllerLink::request(uint8_t letter)
{
    send_byte(letter);
    QDeadlineTimer deadline(QDeadlineTimer::Forever);
    uint8_t answer = receive_byte();
    for (; answer == console_pair; answer = receive_byte()) {
        console_char(receive_byte());
        if (deadline.hasExpired())
            throw RequestFailed{communication_timeout};
        if (deadline.isForever() && owner_.patience() != Patience::unlimited)
            deadline.setRemainingTime(byte_timeout_ms);
    }
    if (answer != letter) {
        pnx_debug("comm_error %02x, %02x '%c'\n", answer, letter, printable(answer));
        throw RequestFailed{communication_protocol_error};
    }
}

void ZelControllerLink::expect_acknowledge()
{
    if (const uint8_t answer = receive_byte(); answer != acknowledge) {
        pnx_debug("RESP: %02x, '%c'\n", answer, printable(answer));
        throw RequestFailed{communication_protocol_error};
    }
}

void ZelControllerLink::send_byte(uint8_t byte)
{
    if (!port_.wait(false, true, byte_timeout_ms) || port_.write({&byte, 1}) != 1) {
        pnx_debug("WriteFile() failed\n");
        throw RequestFailed{communication_timeout};
    }
    if (echo_)
        try_receive_byte();
}

std::optional<uint8_t> ZelControllerLink::try_receive_byte()
{
    const QDeadlineTimer deadline(byte_timeout_ms);
    uint8_t byte = 0;
    int count = port_.read({&byte, 1});
    while (count == 0 && !deadline.hasExpired() && port_.wait(true, false, int(deadline.remainingTime())))
        count = port_.read({&byte, 1});
    if (count == 1)
        return byte;
    if (count == SerialPort::gone)
        pnx_debug("Error: ReadFile() failed\n");
    else
        pnx_debug("Error: receive() -> n!=1 (%d)\n", count);
    return std::nullopt;
}

uint8_t ZelControllerLink::receive_byte()
{
    if (const auto byte = try_receive_byte())
        return *byte;
    throw RequestFailed{communication_timeout};
}

void ZelControllerLink::console_char(uint8_t character)
{
    if (character >= ' ' && character < 0x80)
        console_line_ += char(character);
    if (character == '\n' || console_line_.size() == longest_console_line)
        owner_.console_line(std::exchange(console_line_, {}));
}
