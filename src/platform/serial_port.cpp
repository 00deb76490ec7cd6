#include "platform/serial_port.h"

#include <QDir>
#include <QRegularExpression>
#include <QVarLengthArray>

// The kernel's own terminal interface, which unlike the C library's takes any bit rate.
#include <asm/termbits.h>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {
namespace {

int transferred(ssize_t result)
{
    if (result > 0)
        return int(result);
    return result < 0 && (errno == EAGAIN || errno == EINTR) ? 0 : SerialPort::gone;
}

} // namespace

QString serial_device_path(const QString& port)
{
    const auto com = QRegularExpression("^COM([1-9][0-9]{0,3})$").match(port);
    if (com.hasMatch())
        return QString("/dev/ttyS%1").arg(com.captured(1).toInt() - 1);
    return port.startsWith('/') ? port : "/dev/" + port;
}

QStringList usb_serial_devices()
{
    QStringList paths;
    for (const char* pattern : {"ttyUSB*", "ttyACM*"}) {
        for (const QString& name : QDir("/dev").entryList({pattern}, QDir::System))
            paths.append("/dev/" + name);
    }
    return paths;
}

uint32_t serial_control_flags(const SerialSettings& settings)
{
    uint32_t flags = CLOCAL | CREAD | HUPCL | BOTHER;
    switch (settings.character_size) {
    case 5: flags |= CS5; break;
    case 6: flags |= CS6; break;
    case 7: flags |= CS7; break;
    default: flags |= CS8; break;
    }
    if (settings.parity == SerialSettings::even_parity)
        flags |= PARENB;
    else if (settings.parity == SerialSettings::odd_parity)
        flags |= PARENB | PARODD;
    if (settings.stop_bits == 2 || settings.stop_bits == SerialSettings::one_and_a_half_stop_bits)
        flags |= CSTOPB;
    return flags;
}

std::optional<SerialPort::Failure> SerialPort::open(const SerialSettings& settings, Breaks breaks)
{
    close();
    const QByteArray path = QFile::encodeName(serial_device_path(settings.port));
    Descriptor device(::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    // The lock also keeps out root, whom the terminal's exclusive mode lets through.
    if (!device || flock(device.handle(), LOCK_EX | LOCK_NB) != 0)
        return Failure{Failure::Step::open, errno};

    termios2 state{};
    if (ioctl(device.handle(), TCGETS2, &state) != 0)
        return Failure{Failure::Step::get_state, errno};
    state.c_cflag = serial_control_flags(settings);
    state.c_iflag = breaks == Breaks::marked ? PARMRK | INPCK : IGNBRK;
    state.c_oflag = state.c_lflag = 0;
    state.c_ispeed = state.c_ospeed = speed_t(settings.bit_rate);
    state.c_cc[VMIN] = 1;
    state.c_cc[VTIME] = 0;
    if (settings.bit_rate <= 0)
        return Failure{Failure::Step::set_state, EINVAL};
    if (ioctl(device.handle(), TCSETS2, &state) != 0)
        return Failure{Failure::Step::set_state, errno};
    if (ioctl(device.handle(), TCFLSH, TCIOFLUSH) != 0)
        return Failure{Failure::Step::purge, errno};

    ioctl(device.handle(), TIOCEXCL);
    device_ = std::move(device);
    return std::nullopt;
}

void SerialPort::close()
{
    if (!is_open())
        return;
    // Closing would wait for bytes that a stalled device never takes.
    if (is_sending())
        ioctl(device_.handle(), TCFLSH, TCOFLUSH);
    ioctl(device_.handle(), TIOCNXCL);
    device_.close();
}

int SerialPort::read(std::span<uint8_t> bytes)
{
    return bytes.empty() ? 0 : transferred(::read(device_.handle(), bytes.data(), bytes.size()));
}

int SerialPort::write(std::span<const uint8_t> bytes)
{
    return bytes.empty() ? 0 : transferred(::write(device_.handle(), bytes.data(), bytes.size()));
}

bool SerialPort::wait(bool to_read, bool to_write, int timeout_ms, std::span<const Handle> others)
{
    const auto events = short((to_read ? POLLIN : 0) | (to_write ? POLLOUT : 0));
    QVarLengthArray<pollfd, 4> entries{{events != 0 ? device_.handle() : no_handle, events, 0}};
    for (const Handle other : others)
        entries.append({other, POLLIN, 0});
    return poll(entries.data(), nfds_t(entries.size()), timeout_ms) != 0;
}

bool SerialPort::is_sending() const
{
    int queued = 0;
    return ioctl(device_.handle(), TIOCOUTQ, &queued) == 0 && queued > 0;
}

std::optional<SerialPort::InputLines> SerialPort::input_lines() const
{
    int bits = 0;
    if (ioctl(device_.handle(), TIOCMGET, &bits) != 0)
        return std::nullopt;
    return InputLines{(bits & TIOCM_CTS) != 0, (bits & TIOCM_DSR) != 0, (bits & TIOCM_RI) != 0};
}

bool SerialPort::set_line(OutputLine line, bool level)
{
    const int bit = line == OutputLine::rts ? TIOCM_RTS : TIOCM_DTR;
    return ioctl(device_.handle(), level ? TIOCMBIS : TIOCMBIC, &bit) == 0;
}

} // namespace platform
