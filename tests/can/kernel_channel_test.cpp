/*
 * Tests KernelCanChannel and the socket beneath it without CAN hardware where possible. Most tests
 * give the channel one end of a datagram socket pair and play the kernel on the other, writing raw
 * frames for it to read or reading what it wrote. Controller reports change a state that is asked
 * for after a read, and some events are handed straight to take(). Loss is provoked on a loopback
 * UDP socket, and device changes on the loopback device, in a child process with its own network
 * namespace, or on a real device. A made-up directory tree serves for listing devices.
 */
#include "can/providers/kernel_channel.h"

#include "support/can_rig.h"
#include "support/gui.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include <linux/can.h>
#include <linux/can/error.h>
#include <linux/sock_diag.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using test_support::TempDir;
using testing::ElementsAre;

namespace {

CanFrame frame_of(uint32_t id, const std::vector<uint8_t>& data = {}, uint32_t flags = 0)
{
    return test_support::can_frame(id, data, flags); // the kernel has a struct of that name
}

/// A channel whose kernel is the other end of a socket pair.
class KernelChannel : public testing::Test {
protected:
    KernelChannel()
    {
        // Datagrams keep their boundaries, so each send arrives as one frame, as it does on a raw
        // CAN socket.
        std::array<int, 2> ends{};
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_DGRAM, 0, ends.data()), 0);
        kernel = platform::Descriptor(ends[0]);
        channel.emplace(platform::CanSocket(platform::Descriptor(ends[1])));
    }

    // `length` is only what the frame claims and `size` is what is sent, so the two can contradict
    // each other. The larger FD struct serves for both kinds because identifier, length and data
    // lie at the same offsets in the classic one.
    void inject(canid_t id, uint8_t length, const std::vector<uint8_t>& data, size_t size = CAN_MTU, uint8_t flags = 0)
    {
        canfd_frame raw{};
        raw.can_id = id;
        raw.len = length;
        raw.flags = flags;
        std::ranges::copy(data, raw.data);
        EXPECT_EQ(send(kernel.handle(), &raw, size, 0), ssize_t(size));
    }

    // Takes at most 16 frames. Their times are cleared, as they would differ on each run and spoil
    // the comparison.
    std::vector<CanFrame> read()
    {
        std::vector<CanFrame> frames(16);
        frames.resize(channel->read(frames));
        for (CanFrame& frame : frames)
            frame.set_time_us(0);
        return frames;
    }

    platform::Descriptor kernel;
    std::optional<KernelCanChannel> channel;
};

} // namespace

TEST_F(KernelChannel, WritesTheKernelsLayout)
{
    canfd_frame raw{};
    ASSERT_EQ(channel->write(frame_of(0x123, {1, 2})), CanHwStatus::Success);
    // The size of the datagram tells the kinds apart: 16 bytes for a classic frame, 72 for an FD
    // frame.
    ASSERT_EQ(recv(kernel.handle(), &raw, sizeof raw, 0), ssize_t(CAN_MTU));
    EXPECT_EQ(std::tuple(raw.can_id, raw.len, raw.data[1]), std::tuple(0x123u, 2, 2));

    const uint32_t flags = CANMSG_FLAG_EXT_ID | CANMSG_FLAG_FDF | CANMSG_FLAG_BRS;
    ASSERT_EQ(channel->write(frame_of(0x1234567, std::vector<uint8_t>(64, 9), flags)), CanHwStatus::Success);
    ASSERT_EQ(recv(kernel.handle(), &raw, sizeof raw, 0), ssize_t(CANFD_MTU));
    // The extended mark is bit 31 of the kernel's identifier, so 0x1234567 is sent as 0x81234567.
    EXPECT_EQ(std::tuple(raw.can_id, raw.len, raw.flags, raw.data[63]), std::tuple(0x81234567u, 64, CANFD_BRS, 9));

    CanHwStatus status = CanHwStatus::Success;
    // Nobody reads the other end, so the queue fills up. The write must then report that instead
    // of waiting, or this loop would hang.
    while (status == CanHwStatus::Success)
        status = channel->write(frame_of(1));
    EXPECT_EQ(status, CanHwStatus::ErrorTxQueueFull);
}

TEST_F(KernelChannel, ReadsFramesAndPassesOverWhatIsNone)
{
    // A classic frame holds 8 bytes, so a claimed length of 200 is cut to 8.
    inject(0x123, 200, {1, 2, 3, 4, 5, 6, 7, 8});
    // Five bytes are no whole frame. It is passed over, and the frames behind it still arrive.
    inject(0x124, 1, {1}, 5);
    // A remote frame keeps its length but carries no data, so the 7 comes out as 0.
    inject(0x55 | CAN_EFF_FLAG | CAN_RTR_FLAG, 1, {7});
    inject(0x10, 12, {1}, CANFD_MTU, CANFD_ESI);
    EXPECT_THAT(read(),
                ElementsAre(frame_of(0x123, {1, 2, 3, 4, 5, 6, 7, 8}),
                            frame_of(0x55, {0}, CANMSG_FLAG_EXT_ID | CANMSG_FLAG_REMOTE),
                            frame_of(0x10, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, CANMSG_FLAG_FDF | CANMSG_FLAG_ESI)));
}

TEST_F(KernelChannel, ReadsWhatWaitsInBatchesWithoutLosingTheRestOfOne)
{
    constexpr uint32_t count = 2 * platform::CanSocket::batch_capacity + 10;
    for (uint32_t id = 0; id < count; ++id)
        inject(id, 1, {uint8_t(id)});
    // The first span ends within a batch, whose rest comes first the next time.
    std::vector<CanFrame> frames(count + 5);
    std::vector<CanFrame> read;
    // The second span has room for more than what is left, so a single call has to deliver the
    // rest of the started batch and the batches after it.
    for (const std::size_t span : {std::size_t(50), frames.size()}) {
        const std::size_t got = channel->read(std::span(frames).first(span));
        read.insert(read.end(), frames.begin(), frames.begin() + std::ptrdiff_t(got));
    }
    ASSERT_EQ(read.size(), count);
    // Identifier and data both hold the running number, so a lost, doubled or swapped frame shows
    // up here.
    for (uint32_t id = 0; id < count; ++id)
        EXPECT_EQ(std::pair(read[id].id, read[id].data[0]), std::pair(id, uint8_t(id)));
    EXPECT_EQ(channel->read(frames), 0u);
}

TEST_F(KernelChannel, FollowsTheControllersReports)
{
    // Byte 1 holds the controller's condition, and bytes 6 and 7 the transmit and receive error
    // counters, which CAN_ERR_CNT declares valid. A report like this changes the state but yields
    // no frame.
    inject(CAN_ERR_FLAG | CAN_ERR_CRTL | CAN_ERR_CNT, 8,
           {0, CAN_ERR_CRTL_TX_PASSIVE | CAN_ERR_CRTL_RX_OVERFLOW, 0, 0, 0, 0, 130, 4});
    EXPECT_THAT(read(), ElementsAre());
    EXPECT_EQ(channel->controller_state().status, CanBusStatus::passive);
    EXPECT_EQ(channel->controller_state().tx_errors, 130);
    EXPECT_TRUE(channel->controller_state().frames_lost);

    inject(CAN_ERR_FLAG | CAN_ERR_PROT, 8, {});
    inject(CAN_ERR_FLAG | CAN_ERR_BUSOFF, 8, {});
    inject(CAN_ERR_FLAG | CAN_ERR_RESTARTED, 8, {});
    // All three reports are waiting, yet this read ends with bus-off. Had it gone on to the
    // restart, the caller would never see the bus-off. The one frame delivered also carries the
    // overrun noted earlier.
    EXPECT_THAT(read(), ElementsAre(frame_of(0, {}, CANMSG_FLAG_ERROR | CANMSG_FLAG_HW_OVERRUN)));
    EXPECT_EQ(channel->controller_state().status, CanBusStatus::bus_off);
    // Only this read takes in the restart.
    read();
    EXPECT_EQ(channel->controller_state().status, CanBusStatus::active);
}

TEST_F(KernelChannel, AcknowledgesOnlyFramesThatAskedForIt)
{
    channel->write(frame_of(1));
    channel->write(frame_of(2, {}, CANMSG_FLAG_TXACK));
    // A socket pair does not send frames back the way a CAN socket does, so the echo is handed to
    // the channel directly.
    const auto echo_of = [&](uint32_t id) {
        return channel->take({.kind = platform::CanSocketEvent::Kind::own_frame, .frame = {.id = id}});
    };
    EXPECT_EQ(echo_of(2).value().flags, CANMSG_FLAG_TXACK);
    // Frame 1 was written too, but without the flag, so its echo must not come out as a frame.
    EXPECT_FALSE(echo_of(1));
}

namespace {

// Asks the kernel for the socket's memory counters, one of which is the number of datagrams
// dropped since it was opened.
uint32_t dropped_by(const platform::Descriptor& socket)
{
    std::array<uint32_t, SK_MEMINFO_VARS> counts{};
    socklen_t size = sizeof counts;
    EXPECT_EQ(getsockopt(socket.handle(), SOL_SOCKET, SO_MEMINFO, counts.data(), &size), 0);
    return counts[SK_MEMINFO_DROPS];
}

} // namespace

TEST(KernelChannelLoss, IsNotedWhenNoFrameFollowsTheDroppedOnes)
{
    // A datagram socket on the loopback drops what overflows its queue and counts it, like the kernel's CAN sockets.
    platform::Descriptor receiver(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    // The kernel raises this to its own minimum, so a few frames still fit before the queue
    // overflows.
    const int smallest = 1;
    ASSERT_EQ(setsockopt(receiver.handle(), SOL_SOCKET, SO_RCVBUF, &smallest, sizeof smallest), 0);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(INADDR_LOOPBACK)}, .sin_zero = {}};
    socklen_t size = sizeof address;
    ASSERT_EQ(bind(receiver.handle(), reinterpret_cast<const sockaddr*>(&address), size), 0);
    // Port 0 let the kernel choose a port; the sender needs the real one.
    ASSERT_EQ(getsockname(receiver.handle(), reinterpret_cast<sockaddr*>(&address), &size), 0);
    const platform::Descriptor sender(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    ASSERT_EQ(connect(sender.handle(), reinterpret_cast<const sockaddr*>(&address), size), 0);

    // Until the queue has overflowed, which the loopback makes known at once.
    std::size_t sent = 0;
    // Stops at the first drop, so the lost frame is the last one sent and no later frame can bring
    // news of it. The limit keeps the loop finite if nothing is ever dropped.
    for (; dropped_by(receiver) == 0 && sent < 1000; ++sent) {
        const can_frame raw{.can_id = 0x100, .len = 1};
        ASSERT_EQ(send(sender.handle(), &raw, sizeof raw, 0), ssize_t(sizeof raw));
    }
    ASSERT_GT(dropped_by(receiver), 0u);

    // The channel takes over the socket, so the drop counter has to be asked for before this.
    KernelCanChannel channel{platform::CanSocket(std::move(receiver))};
    std::vector<CanFrame> frames(sent);
    std::size_t received = 0;
    // The read that finds the queue empty ends the loop, and by then the loss must be known.
    while (const std::size_t count = channel.read(frames))
        received += count;
    EXPECT_GT(received, 0u);
    EXPECT_LT(received, sent);
    EXPECT_TRUE(channel.controller_state().frames_lost);
}

// The socket of a device that was taken down hears nothing when it comes up again, so a quiet bus would stay
// bus-off. The loopback device stands in for one that runs again, where it is up.
TEST(KernelChannelDevice, LeavesBusOffOnceADeviceThatWasTakenDownRunsAgain)
{
    std::ifstream carrier("/sys/class/net/lo/carrier");
    int has_carrier = 0;
    // Reading the carrier of a device that is down fails, so a failed read counts as down too.
    if (!(carrier >> has_carrier) || has_carrier != 1)
        GTEST_SKIP() << "The loopback device is down on this machine";
    using platform::CanSocketEvent;
    const CanSocketEvent taken_down{
        .kind = CanSocketEvent::Kind::controller, .state = CanSocketEvent::State::bus_off, .device_down = true};
    const CanSocketEvent controller_off{.kind = CanSocketEvent::Kind::controller,
                                        .state = CanSocketEvent::State::bus_off};
    const struct {
        const char* name;
        std::string device;
        CanSocketEvent event;
        CanBusStatus after;
    } cases[] = {
        {"running again", "lo", taken_down, CanBusStatus::active},
        {"still missing", "no-such-can", taken_down, CanBusStatus::bus_off},
        {"no device known", "", taken_down, CanBusStatus::bus_off},
        // The controller's own bus-off ends with its report, whatever the device does.
        {"controller bus-off", "lo", controller_off, CanBusStatus::bus_off},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<int, 2> ends{};
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_DGRAM, 0, ends.data()), 0);
        const platform::Descriptor kernel(ends[0]);
        KernelCanChannel channel{platform::CanSocket(platform::Descriptor(ends[1]), c.device)};
        // The event changes the state and gives no frame. It must leave bus-off in every case, or
        // the check after the read would prove nothing.
        EXPECT_FALSE(channel.take(c.event));
        ASSERT_EQ(channel.controller_state().status, CanBusStatus::bus_off);
        std::vector<CanFrame> frames(4);
        // Nothing waits on the socket, so a change of state can only come from the channel looking
        // at the device itself.
        EXPECT_EQ(channel.read(frames), 0u);
        EXPECT_EQ(channel.controller_state().status, c.after);
    }
}

namespace {

/// Sets or clears IFF_UP of a device, through any socket of the namespace.
bool set_up(int socket, const char* device, bool up)
{
    ifreq request{};
    // The request is zeroed and its last byte is left alone, so a name that is too long is cut but
    // still ends in a zero.
    std::strncpy(request.ifr_name, device, sizeof request.ifr_name - 1);
    if (ioctl(socket, SIOCGIFFLAGS, &request) != 0)
        return false;
    request.ifr_flags = short(up ? request.ifr_flags | IFF_UP : request.ifr_flags & ~IFF_UP);
    return ioctl(socket, SIOCSIFFLAGS, &request) == 0;
}

// The device should be down, as the kernel may refuse to rename one that is up.
bool rename_device(int socket, const char* from, const char* to)
{
    ifreq request{};
    std::strncpy(request.ifr_name, from, sizeof request.ifr_name - 1);
    std::strncpy(request.ifr_newname, to, sizeof request.ifr_newname - 1);
    return ioctl(socket, SIOCSIFNAME, &request) == 0;
}

/// What the child that renames a device reports.
enum Outcome { followed = 0, stayed_bus_off = 1, set_up_failed = 2, no_namespace = 77 };

/// In a network namespace of its own, where the process may take its loopback device down, rename it and bring it up
/// again, the way a device can be renamed while a measurement runs on it.
Outcome follow_a_renamed_device()
{
    // The new user namespace gives the process the rights over the new network namespace that
    // changing a device needs. It can be entered only by a process with a single thread, which a
    // freshly forked child is.
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
        return no_namespace;
    std::array<int, 2> ends{};
    if (socketpair(AF_UNIX, SOCK_DGRAM, 0, ends.data()) != 0)
        return set_up_failed;
    const platform::Descriptor kernel(ends[0]);
    // The loopback device of a new namespace starts out down.
    if (!set_up(kernel.handle(), "lo", true))
        return set_up_failed;
    // Opened while the device still has its first name; after the rename, a lookup by that name
    // would find nothing.
    KernelCanChannel channel{platform::CanSocket(platform::Descriptor(ends[1]), "lo")};
    using platform::CanSocketEvent;
    channel.take(
        {.kind = CanSocketEvent::Kind::controller, .state = CanSocketEvent::State::bus_off, .device_down = true});
    if (!set_up(kernel.handle(), "lo", false) || !rename_device(kernel.handle(), "lo", "renamed") ||
        !set_up(kernel.handle(), "renamed", true))
        return set_up_failed;
    std::vector<CanFrame> frames(4);
    // No frame is waiting. The call is needed because the channel looks at the device when it
    // reads.
    channel.read(frames);
    return channel.controller_state().status == CanBusStatus::active ? followed : stayed_bus_off;
}

} // namespace

// The channel stays on the device it opened, under whatever name: a device renamed while it was down and brought up
// again runs again for the channel.
TEST(KernelChannelDevice, FollowsTheDeviceItOpenedThroughARename)
{
    // Namespace and rename stay in the child, so the network of the test process is untouched. The
    // child reports by exit status, since its assertions would not reach this process.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(follow_a_renamed_device());
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == no_namespace)
        GTEST_SKIP() << "This machine gives no network namespace of one's own";
    ASSERT_NE(WEXITSTATUS(status), set_up_failed) << "The device could not be renamed";
    EXPECT_EQ(WEXITSTATUS(status), followed) << "The channel stayed bus-off";
}

// Takes the device down and up again with `ip`, so it runs as root, on the kernel CAN device that
// ZEL_KERNEL_CAN_DEVICE names.
TEST(KernelChannelDevice, FollowsARealDeviceDownAndUpAgainWithoutAFrame)
{
    const char* named = std::getenv("ZEL_KERNEL_CAN_DEVICE");
    const std::string device = named ? named : "";
    if (device.empty())
        GTEST_SKIP() << "Takes down the kernel CAN device named in ZEL_KERNEL_CAN_DEVICE";
    platform::CanSocket socket;
    ASSERT_EQ(socket.open(device, false), platform::CanSocketStatus::ok);
    KernelCanChannel channel{std::move(socket)};
    const auto set_link = [&](const char* state) {
        return std::system(("ip link set " + device + " " + state).c_str());
    };
    std::vector<CanFrame> frames(4);
    // Reads on every attempt, because the state moves only while reading. Frames that happen to
    // arrive are ignored.
    const auto status_becomes = [&](CanBusStatus status) {
        return test_support::wait_until(
            [&] {
                channel.read(frames);
                return channel.controller_state().status == status;
            },
            5000);
    };

    ASSERT_EQ(set_link("down"), 0);
    EXPECT_TRUE(status_becomes(CanBusStatus::bus_off));
    ASSERT_EQ(set_link("up"), 0);
    EXPECT_TRUE(status_becomes(CanBusStatus::active));
}

TEST(KernelDevices, AreThoseOfTheCanLinkType)
{
    const TempDir folder;
    // Type 1 is Ethernet and 280 is CAN, so eth0 must be left out.
    folder.write("net/eth0/type", "1\n");
    folder.write("net/vcan0/type", "280\n");
    folder.write("net/can1/type", "280\n");
    folder.write("net/can1/dev_id", "0x1\n");
    folder.write("usb/serial", "4711\n");
    // The empty files only create the directories that the links below point to.
    folder.write("usb/function/uevent", "");
    folder.write("drivers/some_usb/uevent", "");
    // The way to the details of can1: its device link leads to usb/function, whose driver link
    // ends in the driver's name and whose parent directory holds the serial number.
    QFile::link(folder.filePath("usb/function"), folder.filePath("net/can1/device"));
    QFile::link(folder.filePath("drivers/some_usb"), folder.filePath("usb/function/driver"));

    const auto devices = platform::list_can_devices(folder.filePath("net").toStdString());
    ASSERT_EQ(devices.size(), 2u);
    // can1 comes first although it was written after vcan0, so the list is in order of name. The
    // port is the hexadecimal dev_id.
    EXPECT_EQ(std::tie(devices[0].name, devices[0].driver, devices[0].port, devices[0].serial_number),
              std::tuple("can1", "some_usb", 1, 4711u));
    // A virtual device has no device link, so its serial number stays 0.
    EXPECT_EQ(std::tie(devices[1].name, devices[1].serial_number), std::tuple("vcan0", 0u));
}
