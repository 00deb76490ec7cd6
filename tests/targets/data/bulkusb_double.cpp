// A USB bulk device library for the tests: channels, packets and failures as the test sets them through the
// exports "usbdouble_*", and a log of the calls. Built twice: once whole, once without "bulkusbRead".

#include <sys/eventfd.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The state behind both groups of exports. `mutex` guards all the rest; `log_call` and `signal` do
// not lock, so their callers must hold it.
struct Device {
    std::mutex mutex;
    std::vector<std::string> channels;
    std::deque<std::vector<uint8_t>> packets;
    std::vector<uint8_t> written;
    std::string calls;
    // The caller's eventfd, or -1 for none. It is signalled here but not closed.
    int event = -1;
    // Index of the open channel, -1 for none. The handle given out is 100 + index.
    int open_channel = -1;
    bool removed = false;
    int32_t write_result = 0;
};

Device& device()
{
    static Device instance;
    return instance;
}

void log_call(Device& d, const std::string& line)
{
    d.calls += line + "\n";
}

// Wakes whoever waits on the eventfd. Without an event nothing is kept;
// `bulkusbSetNotificationEvent` makes up for packets queued earlier.
void signal(Device& d)
{
    if (d.event >= 0)
        eventfd_write(d.event, 1);
}

} // namespace

extern "C" {

// Steering

void usbdouble_reset(const char* channels)
{
    Device& d = device();
    const std::scoped_lock lock(d.mutex);
    d.channels.clear();
    // One channel name a line: "A\nB" makes channels 0 and 1.
    std::istringstream lines(channels);
    for (std::string line; std::getline(lines, line);)
        d.channels.push_back(line);
    d.packets.clear();
    d.written.clear();
    d.calls.clear();
    d.event = -1;
    d.open_channel = -1;
    d.removed = false;
    d.write_result = 0;
}

void usbdouble_queue(const uint8_t* data, int32_t length)
{
    Device& d = device();
    const std::scoped_lock lock(d.mutex);
    d.packets.emplace_back(data, data + length);
    // Signalled after the packet is stored, so a woken reader finds it.
    signal(d);
}

void usbdouble_remove()
{
    Device& d = device();
    const std::scoped_lock lock(d.mutex);
    d.removed = true;
    // Wakes a waiting reader too, whose next read then answers -9.
    signal(d);
}

void usbdouble_set_write_result(int32_t result)
{
    Device& d = device();
    const std::scoped_lock lock(d.mutex);
    d.write_result = result;
}

/// The log of calls, one a line; answers its full length.
int32_t usbdouble_calls(char* buffer, int32_t size)
{
    Device& d = device();
    const std::scoped_lock lock(d.mutex);
    std::strncpy(buffer, d.calls.c_str(), std::size_t(size));
    // `strncpy` writes no terminator when the log fills the buffer, so `size` must be at least 1.
    // An answer of `size` or more means the text was cut.
    buffer[size - 1] = 0;
    return int32_t(d.calls.size());
}

/// Everything written since the reset; answers its full length.
int32_t usbdouble_written(uint8_t* buffer, int32_t size)
{
    Device& d = device();
    const std::scoped_lock lock(d.mutex);
    std::memcpy(buffer, d.written.data(), std::min(d.written.size(), std::size_t(size)));
    return int32_t(d.written.size());
}

// The library

int32_t bulkusbInitialize()
{
    const std::scoped_lock lock(device().mutex);
    log_call(device(), "Initialize");
    return 0;
}

int32_t bulkusbDeinitialize()
{
    const std::scoped_lock lock(device().mutex);
    log_call(device(), "Deinitialize");
    return 0;
}

// Not logged, and nothing to do: the channels come from `usbdouble_reset`.
int32_t bulkusbEnumerate()
{
    return 0;
}

int32_t bulkusbGetChannelCount()
{
    const std::scoped_lock lock(device().mutex);
    return int32_t(device().channels.size());
}

int32_t bulkusbGetChannelName(int32_t index, char* buffer, int32_t size)
{
    Device& d = device();
    const std::scoped_lock lock(d.mutex);
    // A size below 1 leaves no room for the terminator.
    if (index < 0 || std::size_t(index) >= d.channels.size() || size < 1)
        return -1;
    std::strncpy(buffer, d.channels[std::size_t(index)].c_str(), std::size_t(size));
    buffer[size - 1] = 0;
    return 0;
}

int32_t bulkusbOpen(int32_t index, int32_t parameter)
{
    Device& d = device();
    const std::scoped_lock lock(d.mutex);
    // Logged before the check, so failed attempts show up as well.
    log_call(d, "Open " + std::to_string(index) + " " + std::to_string(parameter));
    if (index < 0 || std::size_t(index) >= d.channels.size())
        return -2;
    // Opening ends a simulated removal, as if the device were plugged in again.
    d.removed = false;
    d.open_channel = index;
    return 100 + index;
}

int32_t bulkusbClose(int32_t channel)
{
    Device& d = device();
    const std::scoped_lock lock(d.mutex);
    log_call(d, "Close " + std::to_string(channel));
    // Makes the old handle invalid for reads, since 100 + -1 matches none that was given out.
    // Queued packets and the event stay.
    d.open_channel = -1;
    return 0;
}

int32_t bulkusbSetNotificationEvent(int32_t channel, int32_t event)
{
    Device& d = device();
    const std::scoped_lock lock(d.mutex);
    log_call(d, "SetNotificationEvent " + std::to_string(channel));
    d.event = event;
    // Packets queued before the event was known had nothing to signal. One signal covers them all,
    // so the reader should read until the queue is empty.
    if (!d.packets.empty())
        signal(d);
    return 0;
}

#ifndef WITHOUT_READ
int32_t bulkusbRead(int32_t channel, uint8_t* buffer, int32_t size, int32_t* received)
{
    Device& d = device();
    const std::scoped_lock lock(d.mutex);
    // Comes before the queue check: after a removal, packets still queued are held back.
    if (d.removed)
        return -9;
    if (channel != 100 + d.open_channel || d.packets.empty())
        return -11;
    const std::vector<uint8_t> packet = std::move(d.packets.front());
    d.packets.pop_front();
    // The packet is already off the queue, so what exceeds `size` is lost: of 64 bytes read with
    // size 16, the other 48 do not come with the next read.
    const std::size_t length = std::min(packet.size(), std::size_t(size));
    std::memcpy(buffer, packet.data(), length);
    *received = int32_t(length);
    return 0;
}
#endif

int32_t bulkusbWrite(int32_t /*channel*/, const uint8_t* data, int32_t length)
{
    Device& d = device();
    const std::scoped_lock lock(d.mutex);
    log_call(d, "Write " + std::to_string(length));
    // A failing write is in the log but adds nothing to `written`.
    if (d.write_result == 0)
        d.written.insert(d.written.end(), data, data + length);
    return d.write_result;
}

// Only logs the call; the callback is not stored and so is never called.
int32_t bulkusbSetCallback(int32_t channel, int32_t (*)(int32_t, void*), int32_t events, void*)
{
    Device& d = device();
    const std::scoped_lock lock(d.mutex);
    log_call(d, "SetCallback " + std::to_string(channel) + " " + std::to_string(events));
    return 0;
}
}
