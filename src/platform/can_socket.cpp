/*
 * Lists the CAN network devices that the kernel shows in a folder, and exchanges frames with one
 * of them through a raw socket that never waits. `open` sets up and binds a socket, and `write`
 * turns a frame into the kernel's layout. In the other direction `read_batch` fills a reusable
 * `Batch` with one system call, `event_of` turns each datagram into an event, and `consume` moves
 * past those the caller has taken. The kernel is asked again only once the whole batch is
 * consumed; `read` is the same path for a single event. Dropped frames are learnt both from
 * received datagrams and from the socket itself, and `dropped_count_` keeps one loss from being
 * reported twice.
 */
#include "platform/can_socket.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <linux/can.h>
#include <linux/can/error.h>
#include <linux/can/raw.h>
#include <linux/sock_diag.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace platform {
namespace {

using State = CanSocketEvent::State;

// 4 << 20 is 4,194,304 bytes.
constexpr int receive_buffer_bytes = 4 << 20;

// A file that cannot be opened reads as empty, which callers then convert to the number 0.
// Trimming removes the line end that would otherwise stay on the value.
QByteArray read_attribute(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readLine().trimmed() : QByteArray();
}

CanSocketStatus status_of(int error)
{
    switch (error) {
    case ENODEV:
    case ENXIO: return CanSocketStatus::no_device;
    case ENETDOWN: return CanSocketStatus::device_down;
    case EAFNOSUPPORT:
    case EPROTONOSUPPORT:
    case ENOPROTOOPT: return CanSocketStatus::not_supported;
    // A send that may not wait fails with either of these when there is no room, so the caller can
    // try the same frame again later.
    case EAGAIN:
    case ENOBUFS: return CanSocketStatus::queue_full;
    case EINVAL: return CanSocketStatus::invalid_frame;
    default: return CanSocketStatus::failed;
    }
}

bool set_option(const Descriptor& socket, int level, int name, int value)
{
    return setsockopt(socket.handle(), level, name, &value, sizeof value) == 0;
}

/// Without the privilege for the first way, the system grants no more than `net.core.rmem_max`.
bool enlarge_receive_buffer(const Descriptor& socket)
{
    // The second way is tried only when the first is refused. A size above the system's limit is
    // cut down without an error, so a smaller buffer does not make `open` fail.
    return set_option(socket, SOL_SOCKET, SO_RCVBUFFORCE, receive_buffer_bytes) ||
           set_option(socket, SOL_SOCKET, SO_RCVBUF, receive_buffer_bytes);
}

/// Binding to a device that is down succeeds, and leaves the reason on the socket.
int pending_error(const Descriptor& socket)
{
    // Reading SO_ERROR also clears it. Should the query itself fail, its own errno is returned, so
    // 0 always means that no error was found.
    int error = 0;
    socklen_t size = sizeof error;
    return getsockopt(socket.handle(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 ? error : errno;
}

CanSocketFrame frame_of(const canfd_frame& raw, bool fd)
{
    CanSocketFrame frame;
    frame.extended = (raw.can_id & CAN_EFF_FLAG) != 0;
    // The flags share the word with the identifier and must be masked off: 0x98DAF110 has the
    // extended flag 0x80000000 set and gives the identifier 0x18DAF110.
    frame.id = raw.can_id & (frame.extended ? CAN_EFF_MASK : CAN_SFF_MASK);
    frame.remote = (raw.can_id & CAN_RTR_FLAG) != 0;
    frame.fd = fd;
    // The flags byte has a meaning only in an FD frame, so it is ignored for a classic one.
    frame.bitrate_switch = fd && (raw.flags & CANFD_BRS) != 0;
    frame.error_state = fd && (raw.flags & CANFD_ESI) != 0;
    // The limit keeps the copy below within the 8 or 64 data bytes of the format, whatever length
    // was received.
    frame.length = std::min<uint8_t>(raw.len, fd ? CANFD_MAX_DLEN : CAN_MAX_DLEN);
    // A remote frame asks for data and carries none: its length is kept, and its data stays zero.
    if (!frame.remote)
        std::copy_n(raw.data, frame.length, frame.data.begin());
    return frame;
}

// One report can set several bits, so the most severe state is tested first: with both a warning
// and a passive bit set, the result is passive. Nothing is returned when the report says nothing
// about the state.
std::optional<State> state_of(canid_t classes, uint8_t controller)
{
    if (classes & CAN_ERR_BUSOFF)
        return State::bus_off;
    if (controller & (CAN_ERR_CRTL_RX_PASSIVE | CAN_ERR_CRTL_TX_PASSIVE))
        return State::passive;
    if (controller & (CAN_ERR_CRTL_RX_WARNING | CAN_ERR_CRTL_TX_WARNING))
        return State::warning;
    if ((controller & CAN_ERR_CRTL_ACTIVE) || (classes & CAN_ERR_RESTARTED))
        return State::active;
    return std::nullopt;
}

// The identifier holds the classes of an error report, byte 1 the controller's state and bytes 6 and 7 its counters.
CanSocketEvent report_of(const canfd_frame& raw)
{
    // Byte 1 counts only when the controller class is set. Otherwise 0 stands in for it, and no
    // controller bit matches below.
    const uint8_t controller = (raw.can_id & CAN_ERR_CRTL) ? raw.data[1] : 0;
    const bool on_the_bus = (raw.can_id & (CAN_ERR_PROT | CAN_ERR_ACK | CAN_ERR_BUSERROR)) != 0;

    // A report that names both a bus error and a controller state is of kind `bus_error`, but
    // still carries the state.
    CanSocketEvent event{.kind = on_the_bus ? CanSocketEvent::Kind::bus_error : CanSocketEvent::Kind::controller};
    event.state = state_of(raw.can_id, controller);
    event.controller_overrun = (controller & CAN_ERR_CRTL_RX_OVERFLOW) != 0;
    if (raw.can_id & CAN_ERR_CNT)
        event.error_counters = {raw.data[6], raw.data[7]};
    return event;
}

template <class Value>
std::optional<Value> ancillary_value(msghdr& message, int type)
{
    for (cmsghdr* entry = CMSG_FIRSTHDR(&message); entry; entry = CMSG_NXTHDR(&message, entry)) {
        if (entry->cmsg_level == SOL_SOCKET && entry->cmsg_type == type) {
            Value value;
            // Copied bytewise, as the payload is a plain run of bytes with no promise of alignment
            // for `Value`.
            std::memcpy(&value, CMSG_DATA(entry), sizeof value);
            return value;
        }
    }
    return std::nullopt;
}

/// The kernel stamps the time of day, so a frame that waited while the clock was set counts as new.
int64_t age_of(const timespec& stamp, std::chrono::system_clock::time_point now)
{
    using namespace std::chrono;
    constexpr auto longest_plausible = 10s;
    const auto age = now.time_since_epoch() - seconds(stamp.tv_sec) - nanoseconds(stamp.tv_nsec);
    // A stamp 3 ms old gives 3000. One that lies in the future, or more than 10 s back, gives 0.
    return age < 0s || age > longest_plausible ? 0 : duration_cast<microseconds>(age).count();
}

} // namespace

std::vector<CanDevice> list_can_devices(const std::string& folder)
{
    std::vector<CanDevice> devices;
    const QDir all(QString::fromStdString(folder));
    for (const QString& name : all.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString path = all.filePath(name);
        // A missing or unreadable type reads as 0 and is passed over like any other kind of
        // network device.
        if (read_attribute(path + "/type").toInt() != ARPHRD_CAN)
            continue;
        // The path is empty when the link does not exist, as for a virtual device. Such a device
        // is still listed, with its name and port only.
        const QString card = QFileInfo(path + "/device").canonicalFilePath();
        CanDevice& device = devices.emplace_back();
        device.name = name.toStdString();
        // Drivers number their ports in one attribute or the other, so the larger is taken.
        // `dev_id` is written in hexadecimal, which base 0 recognises by its prefix: "0" and "0x1"
        // give port 1.
        device.port =
            std::max(read_attribute(path + "/dev_port").toInt(), read_attribute(path + "/dev_id").toInt(nullptr, 0));
        if (card.isEmpty())
            continue;
        device.driver = QFileInfo(QFileInfo(card + "/driver").symLinkTarget()).fileName().toStdString();
        // The serial number belongs to the parent of the device's folder, as with a USB interface
        // and its USB device. Text that is not a decimal number gives 0.
        device.serial_number = read_attribute(card + "/../serial").toUInt();
    }
    return devices;
}

CanSocketStatus CanSocket::open(const std::string& device, bool with_fd)
{
    sockaddr_can address{};
    address.can_family = AF_CAN;
    address.can_ifindex = int(if_nametoindex(device.c_str()));
    if (address.can_ifindex == 0)
        return CanSocketStatus::no_device;

    Descriptor socket(::socket(PF_CAN, SOCK_RAW | SOCK_CLOEXEC, CAN_RAW));
    // The chain stops at the first step that fails, so errno still tells of that step. Binding
    // comes last, so that the options already hold for the first frame received.
    // CAN_RAW_RECV_OWN_MSGS brings sent frames back, and the last two options attach the time
    // stamp and drop count that `event_of` looks for.
    if (!socket || (with_fd && !set_option(socket, SOL_CAN_RAW, CAN_RAW_FD_FRAMES, 1)) ||
        !set_option(socket, SOL_CAN_RAW, CAN_RAW_RECV_OWN_MSGS, 1) ||
        !set_option(socket, SOL_CAN_RAW, CAN_RAW_ERR_FILTER, CAN_ERR_MASK) ||
        !set_option(socket, SOL_SOCKET, SO_TIMESTAMPNS, 1) || !set_option(socket, SOL_SOCKET, SO_RXQ_OVFL, 1) ||
        !enlarge_receive_buffer(socket) ||
        bind(socket.handle(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return status_of(errno);
    if (const int error = pending_error(socket))
        return status_of(error);

    // Members change only after every step has succeeded, so a failed `open` keeps the former
    // socket. The drop count starts again at 0 with the new socket.
    descriptor_ = std::move(socket);
    device_index_ = unsigned(address.can_ifindex);
    dropped_count_ = 0;
    return CanSocketStatus::ok;
}

CanSocketStatus CanSocket::write(const CanSocketFrame& frame)
{
    // This check also bounds the copy into `raw.data` below.
    if (frame.length > (frame.fd ? CANFD_MAX_DLEN : CAN_MAX_DLEN))
        return CanSocketStatus::invalid_frame;

    // A classic frame is laid out like the start of an FD frame.
    canfd_frame raw{};
    raw.can_id = frame.id | (frame.extended ? CAN_EFF_FLAG : 0) | (frame.remote ? CAN_RTR_FLAG : 0);
    raw.len = frame.length;
    if (frame.fd)
        raw.flags = (frame.bitrate_switch ? CANFD_BRS : 0) | (frame.error_state ? CANFD_ESI : 0);
    std::copy_n(frame.data.begin(), frame.length, raw.data);
    // The size alone tells the kernel the format: 16 bytes for a classic frame, 72 for an FD
    // frame.
    const bool sent = send(handle(), &raw, frame.fd ? CANFD_MTU : CAN_MTU, MSG_DONTWAIT | MSG_NOSIGNAL) >= 0;
    return sent ? CanSocketStatus::ok : status_of(errno);
}

std::optional<CanSocketEvent> CanSocket::read()
{
    const std::span<const CanSocketEvent> events = read_batch(1);
    if (events.empty())
        return std::nullopt;
    const CanSocketEvent event = events.front();
    consume(1);
    return event;
}

// Entry n of `frames`, `buffers`, `ancillaries` and `messages` serves the same datagram. The
// events from `first` up to `end` are still to be taken, and the batch is used up when the two are
// equal.
struct CanSocket::Batch {
    using Ancillary = std::array<char, CMSG_SPACE(sizeof(timespec)) + CMSG_SPACE(sizeof(uint32_t))>;

    std::array<canfd_frame, batch_capacity> frames{};
    std::array<iovec, batch_capacity> buffers{};
    alignas(cmsghdr) std::array<Ancillary, batch_capacity> ancillaries{};
    std::array<mmsghdr, batch_capacity> messages{};
    std::array<CanSocketEvent, batch_capacity> events{};
    std::size_t first = 0; ///< of the events not yet taken
    std::size_t end = 0;
};

CanSocket::CanSocket() : batch_(std::make_unique<Batch>()) {}
CanSocket::CanSocket(Descriptor descriptor, const std::string& device)
    : descriptor_(std::move(descriptor)), device_index_(device.empty() ? 0 : if_nametoindex(device.c_str())),
      batch_(std::make_unique<Batch>())
{
}
// The move operations and the destructor are defined here because `unique_ptr` needs the complete
// `Batch` to delete it.
CanSocket::CanSocket(CanSocket&&) noexcept = default;
CanSocket& CanSocket::operator=(CanSocket&&) noexcept = default;
CanSocket::~CanSocket() = default;

std::span<const CanSocketEvent> CanSocket::read_batch(std::size_t most)
{
    Batch& batch = *batch_;
    // With 10 events read and 4 consumed, a call for 3 returns the fifth to the seventh without a
    // system call.
    if (batch.first == batch.end) {
        batch.first = batch.end = 0;
        const std::size_t wanted = std::clamp<std::size_t>(most, 1, batch_capacity);
        for (std::size_t index = 0; index < wanted; ++index) {
            batch.buffers[index] = {&batch.frames[index], sizeof(canfd_frame)};
            msghdr& message = batch.messages[index].msg_hdr;
            // The kernel overwrites the control length and flags with what it delivered, so each
            // header is set up afresh before every call.
            message = {};
            message.msg_iov = &batch.buffers[index];
            message.msg_iovlen = 1;
            message.msg_control = batch.ancillaries[index].data();
            message.msg_controllen = batch.ancillaries[index].size();
        }
        // MSG_TRUNC makes the kernel report a datagram's real length even when it exceeds the
        // buffer, so `event_of` can tell an oversized one by its size.
        const int count =
            recvmmsg(handle(), batch.messages.data(), unsigned(wanted), MSG_DONTWAIT | MSG_TRUNC, nullptr);
        // A device that went down becomes an event like any other. Failures not handled here leave
        // the batch empty, and the caller sees an empty span.
        if (count < 0 && (errno == ENETDOWN || errno == ENODEV)) {
            batch.events[0] = {.kind = CanSocketEvent::Kind::controller, .state = State::bus_off, .device_down = true};
            batch.end = 1;
        } else if (count < 0 && errno == EAGAIN) {
            if (const std::optional<CanSocketEvent> dropped = dropped_meanwhile()) {
                batch.events[0] = *dropped;
                batch.end = 1;
            }
        }
        // One reading of the clock for all that came at once
        const auto now = std::chrono::system_clock::now();
        // A failed call returns -1, so this loop adds nothing to an event placed above.
        for (int index = 0; index < count; ++index)
            batch.events[batch.end++] = event_of(batch.messages[index], batch.frames[index], now);
    }
    return std::span(batch.events).subspan(batch.first, std::min(batch.end - batch.first, most));
}

void CanSocket::consume(std::size_t count)
{
    // With `first` at 2 and `end` at 5, a count of 9 stops at 5, and the next `read_batch` asks
    // the kernel again.
    batch_->first = std::min(batch_->first + count, batch_->end);
}

bool CanSocket::is_device_running() const
{
    // Asked by index, since the socket is bound to the device and not to its name: a device may be renamed while it
    // is down, and another one may take the old name.
    if (device_index_ == 0)
        return false;
    ifreq request{};
    request.ifr_ifindex = int(device_index_);
    // The first request fills in the current name for the index, and the second looks up the flags
    // by that name. The order matters, as index and flags share storage in `ifreq`.
    if (ioctl(handle(), SIOCGIFNAME, &request) != 0 || ioctl(handle(), SIOCGIFFLAGS, &request) != 0)
        return false;
    constexpr int running = IFF_UP | IFF_RUNNING;
    return (request.ifr_flags & running) == running;
}

CanSocketEvent CanSocket::event_of(mmsghdr& received, const canfd_frame& raw, std::chrono::system_clock::time_point now)
{
    msghdr& message = received.msg_hdr;
    const std::size_t size = received.msg_len;
    CanSocketEvent event;
    // A datagram of neither frame size is not decoded: it becomes a controller event without a
    // state.
    if (size != CAN_MTU && size != CANFD_MTU) {
        event.kind = CanSocketEvent::Kind::controller;
    } else if (raw.can_id & CAN_ERR_FLAG) {
        event = report_of(raw);
    } else {
        // The kernel marks with MSG_CONFIRM a frame that was sent through this same socket.
        event.kind = (message.msg_flags & MSG_CONFIRM) ? CanSocketEvent::Kind::own_frame : CanSocketEvent::Kind::frame;
        event.frame = frame_of(raw, size == CANFD_MTU);
    }
    if (const auto stamp = ancillary_value<timespec>(message, SCM_TIMESTAMPNS))
        event.age_us = age_of(*stamp, now);
    if (const auto dropped = ancillary_value<uint32_t>(message, SO_RXQ_OVFL))
        event.queue_overrun = note_dropped(*dropped);
    return event;
}

// The signed difference handles the wrap: from 0xFFFFFFFE to 2 is +4, so the count has grown. A
// frame queued with count 5 but read after 7 was noted gives -2, and is not reported again.
bool CanSocket::note_dropped(uint32_t count)
{
    // The count wraps around.
    if (int32_t(count - dropped_count_) <= 0)
        return false;
    dropped_count_ = count;
    return true;
}

// A frame carries the count of those dropped before it was queued. Once the queue is empty, only the socket's own
// count shows the frames dropped at the end of a burst.
std::optional<CanSocketEvent> CanSocket::dropped_meanwhile()
{
    std::array<uint32_t, SK_MEMINFO_VARS> counts{};
    socklen_t size = sizeof counts;
    // An answer too short to contain the drop counter is ignored. `note_dropped` runs last, so the
    // stored count changes only on a valid reading.
    if (getsockopt(handle(), SOL_SOCKET, SO_MEMINFO, counts.data(), &size) != 0 ||
        size <= SK_MEMINFO_DROPS * sizeof counts[0] || !note_dropped(counts[SK_MEMINFO_DROPS]))
        return std::nullopt;
    return CanSocketEvent{.kind = CanSocketEvent::Kind::controller, .queue_overrun = true};
}

} // namespace platform
