#include "support/environment.h"
#include "support/gui.h"
#include "support/script_test.h"
#include "targets/usb_if.h"

#include <QElapsedTimer>
#include <QLibrary>

using test_support::wait_until;

namespace {

/// Steers the device double that the interface has loaded: the loader finds the same file, so the same library.
class UsbDouble {
public:
    explicit UsbDouble(const char* channels) : library_("bulkusb")
    {
        EXPECT_TRUE(library_.load()) << library_.errorString().toStdString();
        function<void (*)(const char*)>("usbdouble_reset")(channels);
    }

    void queue(const QByteArray& packet)
    {
        function<void (*)(const uint8_t*, int32_t)>("usbdouble_queue")(
            reinterpret_cast<const uint8_t*>(packet.constData()), int32_t(packet.size()));
    }
    void remove() { function<void (*)()>("usbdouble_remove")(); }
    void set_write_result(int32_t result) { function<void (*)(int32_t)>("usbdouble_set_write_result")(result); }
    QStringList calls()
    {
        std::array<char, 4096> text{};
        function<int32_t (*)(char*, int32_t)>("usbdouble_calls")(text.data(), int32_t(text.size()));
        return QString(text.data()).split('\n', Qt::SkipEmptyParts);
    }
    QByteArray written()
    {
        std::array<uint8_t, 4096> bytes{};
        const int32_t length = function<int32_t (*)(uint8_t*, int32_t)>("usbdouble_written")(bytes.data(), 4096);
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), std::min(length, 4096));
    }

private:
    template <class Function>
    Function function(const char* name)
    {
        auto found = reinterpret_cast<Function>(library_.resolve(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QLibrary library_;
};

class UsbInterface : public test_support::ScriptTest {
protected:
    void set_up(const QString& device_name, const QByteArray& script = {})
    {
        usb.emplace(&host, &host.notification);
        usb->apply_settings({.active = true, .device_name = device_name});
        if (!script.isEmpty()) {
            ASSERT_EQ(compile(*usb, script), 0) << host.log().toStdString();
        }
    }
    ~UsbInterface() override { measurement.stop(); }

    UsbDouble device{"A\nB\n"};
    std::optional<ZelUsbIf> usb;
    ZelMeasurement measurement{host};
};

TEST_F(UsbInterface, OpensTheNamedChannelOnlyAndTheFirstForNoName)
{
    const struct {
        const char* name;
        const char* open;
    } cases[] = {{"B", "Open 1 32"}, {"", "Open 0 32"}, {"C", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.clear_log();
        UsbDouble fresh("A\nB\n");
        set_up(c.name);
        ZelMeasurement run(host);
        const bool started = run.start() == ZelMeasurement::StartResult::started;
        run.stop();
        EXPECT_EQ(started, c.open != nullptr) << host.log().toStdString();
        if (c.open) {
            EXPECT_TRUE(fresh.calls().contains(c.open)) << fresh.calls().join(", ").toStdString();
        } else {
            EXPECT_TRUE(host.logged("Open command failed (1), device_name='C'."));
        }
        EXPECT_FALSE(fresh.calls().filter("Open ").size() > 1);
        usb.reset();
    }
}

/// The number and the length of each row of the packet trace. A packet that the hook sends goes before the one that
/// ran the hook.
struct RowRecorder : ZelPacketListener {
    int on_packet(ZelPacket& packet) override
    {
        const std::scoped_lock lock(mutex);
        rows.emplace_back(packet.uint_value(0), packet.field(1).size());
        return 0;
    }
    std::mutex mutex;
    std::vector<std::pair<uint32_t, std::size_t>> rows;
};

TEST_F(UsbInterface, AQueuedPacketWakesTheHookAtOnceAndIsTraced)
{
    set_up("B", R"(
        on UsbPacket {
            printf("packet %d %d %d %d\n", this.endpoint, this.length, this.data[0], this.data[1023]);
            usbSendData(this.data, 3);
        }
    )");
    RowRecorder trace;
    usb->packet_channel(0)->add_listener(trace);
    ASSERT_EQ(measurement.start(), ZelMeasurement::StartResult::started) << host.log().toStdString();
    QByteArray full(1024, 7);
    full[0] = 42;
    QElapsedTimer clock;
    clock.start();
    device.queue(full);
    EXPECT_TRUE(wait_until([&] { return !printed(*usb).empty() && printed(*usb).back().starts_with("packet"); }));
    EXPECT_LT(clock.elapsed(), 500);
    EXPECT_EQ(printed(*usb).back(), "packet 0 1024 42 7");
    measurement.stop();
    usb->packet_channel(0)->remove_listener(trace);
    EXPECT_EQ(trace.rows, (std::vector<std::pair<uint32_t, std::size_t>>{{1, 3}, {2, 1024}}));
}

TEST_F(UsbInterface, RemovalRunsDisconnectOnceAndSendingWaitsForTheReconnect)
{
    set_up("A", R"(
        variables { byte bytes[4]; }
        on Disconnect {
            printf("gone %d, send %d\n", this, usbSendData(bytes, 2));
            printf("reconnect %d, send %d\n", usbReconnect(), usbSendData(bytes, 2));
        }
        on UsbPacket {
            printf("send %d %d %d\n", usbSendData(this.data, -1), usbSendData(this.data, 2000), usbSendData(bytes, 5));
        }
    )");
    ASSERT_EQ(measurement.start(), ZelMeasurement::StartResult::started) << host.log().toStdString();
    device.remove();
    EXPECT_TRUE(wait_until([&] { return printed(*usb).size() >= 2 && printed(*usb).back().starts_with("reconnect"); }));
    device.queue("x");
    EXPECT_TRUE(wait_until([&] { return printed(*usb).back().starts_with("send"); }));
    measurement.stop();

    const auto lines = printed(*usb);
    EXPECT_EQ(std::ranges::count(lines, std::string("gone 0, send -1")), 1);
    EXPECT_THAT(lines, testing::Contains("reconnect 0, send 0"));
    EXPECT_THAT(lines, testing::Contains("send -1 -1 -1"));
    EXPECT_EQ(device.written(), QByteArray(2, 0));
}

TEST_F(UsbInterface, AFailedWriteIsMinusOne)
{
    set_up("A", R"(
        variables { byte bytes[4]; }
        on UsbPacket { printf("send %d\n", usbSendData(bytes, 4)); }
    )");
    ASSERT_EQ(measurement.start(), ZelMeasurement::StartResult::started) << host.log().toStdString();
    device.set_write_result(-3);
    device.queue("x");
    EXPECT_TRUE(wait_until([&] { return !printed(*usb).empty() && printed(*usb).back() == "send -1"; }));
}

TEST(UsbLibrary, WithoutTheLibraryOrAnEntryPointTheStartFails)
{
    const struct {
        QString library;
        const char* logged;
    } cases[] = {
        {"/nonexistent/libbulkusb.so", "Unable to load DLL 'bulkusb.dll'"},
        {"bulkusb_partial", "Unable to resolve required function pointers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        test_support::ScopedStartupOptions options;
        test_support::FakeHost host;
        ZelUsbIf usb(&host, &host.notification, c.library);
        usb.set_active(true);
        EXPECT_TRUE(host.logged(c.logged));
        EXPECT_TRUE(usb.device_names().isEmpty());
        ZelMeasurement measurement(host);
        EXPECT_NE(measurement.start(), ZelMeasurement::StartResult::started);
        measurement.stop();
        EXPECT_TRUE(host.logged("Open command failed (2), device_name=''."));
    }
}

} // namespace
