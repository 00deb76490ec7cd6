/*
 * Runs serial interfaces in real measurements, with a pseudo terminal or a Python monitor process
 * at the other end of the line. The fixture writes a script and a configuration, hands them to a
 * raw port or a monitor controller and starts the measurement, after which the tests look at the
 * host's log and at the bytes on the line. A measurement has to be stopped before its monitor is
 * killed or its log is judged as complete. The last tests need no measurement and check the mark
 * decoder and the port class directly.
 */
#include "config/config.h"
#include "interfaces/measurement.h"
#include "interfaces/serial/controller.h"
#include "interfaces/serial/raw_serial.h"
#include "support/fake_interface.h"
#include "support/files.h"
#include "support/gui.h"
#include "support/pseudo_terminal.h"

#include <QProcess>
#include <gmock/gmock.h>

#include <asm/termbits.h>

using platform::SerialPort;
using test_support::wait_until;

namespace {

class SerialTest : public testing::Test {
protected:
    // Stops the measurement first, so that no script is still talking to the monitor when its
    // process is killed.
    ~SerialTest() override
    {
        measurement.stop();
        end_monitor();
    }

    void end_monitor()
    {
        monitor.kill();
        monitor.waitForFinished();
    }

    // Replaces the current interface. The error log has to be empty at the end, so a test that has
    // already caused errors must clear the log before it configures again.
    void configure(std::unique_ptr<ZelSerialIf> made, const QString& port, const QByteArray& script,
                   const std::string& more_keys = {})
    {
        serial = std::move(made);
        PnxConfig config;
        config.parse("[s]\nbitrate=10400\n" + more_keys);
        config.first_group()->write_string("port", port);
        config.first_group()->write_string("signal_file", dir.write("script.sig", script));
        serial->read_configuration(*config.first_group());
        serial->set_active(true);
        ASSERT_EQ(host.log(ZelLogLevel::error), "");
    }

    void start_raw(const QByteArray& script, std::unique_ptr<SerialPort> port = std::make_unique<SerialPort>())
    {
        configure(std::make_unique<ZelRawSerial>(&host, &host.notification, std::move(port)), device.port(), script);
        EXPECT_EQ(measurement.start(), ZelMeasurement::StartResult::started);
    }

    // Can be called repeatedly in one test: the previous process is ended first, since a QProcess
    // that is still running cannot be started again.
    void start_monitor(const QString& mode, const QByteArray& script, const std::string& more_keys = {})
    {
        end_monitor();
        monitor.start("/usr/bin/python3", {ZEL_TEST_DATA_DIR + "/ecu_monitor.py", mode});
        // The first line the monitor prints is the name of its port, so this waits until the
        // process is up. The next line is left for the test to read.
        configure(std::make_unique<ZelController>(&host, &host.notification), monitor_line(), script, more_keys);
        EXPECT_EQ(measurement.start(), ZelMeasurement::StartResult::started);
    }

    // The result of the wait is not checked: if no line comes in time, the returned text is empty
    // and the caller's comparison fails.
    QString monitor_line()
    {
        wait_until([&] { return monitor.canReadLine(); });
        return monitor.readLine().trimmed();
    }

    bool logs(const QString& text)
    {
        return wait_until([&] { return host.logged(text); });
    }

    const test_support::ScopedStartupOptions options;
    const test_support::TempDir dir;
    test_support::FakeHost host;
    test_support::PseudoTerminal device;
    QProcess monitor;
    std::unique_ptr<ZelSerialIf> serial;
    ZelMeasurement measurement{host};
};

// Stands in for modem lines in memory. The values are atomic because the test changes them while
// the running measurement reads them. The second input is the level last written to dtr, so what a
// script sets comes back as an input.
struct PortWithModemLines : SerialPort {
    std::atomic<bool> cts = false, ring = true, rts = true, dtr = true;

    std::optional<InputLines> input_lines() const override { return InputLines{cts, dtr, ring}; }
    bool set_line(OutputLine line, bool level) override
    {
        (line == OutputLine::rts ? rts : dtr) = level;
        return true;
    }
};

} // namespace

TEST_F(SerialTest, TheMonitorsMemoryIsReadAndWrittenInBothByteOrdersWithAndWithoutEcho)
{
    const QByteArray script = R"(
        init { target_call (1); }
        on start {
            printf ("%x %x %x\n", target_read_long (0x1000), target_read_word (0x1000), target_read_byte (0x1003));
            target_write_word (0x1001, 0x1abcd);
            target_call (0x20);
            printf ("then %x\n", target_read_long (0x1000));
        })";
    // Memory at 0x1000 holds 12 34 56 78, which reads as 78563412 with the low byte first and as
    // 12345678 with Motorola order. Of 0x1abcd only the word abcd is written to 0x1001. It goes
    // out as cd ab or ab cd, and both ways the long read back has abcd in its middle.
    const struct {
        const char *mode, *keys, *first, *second, *written;
    } cases[] = {
        {"rs232", "", "78563412 3412 78\n", "then 78abcd12\n", "cd ab"},
        {"kline", "use_kline=true\nbyteorder=Motorola", "12345678 1234 78\n", "then 12abcd78\n", "ab cd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        host.clear_log();
        start_monitor(c.mode, script, c.keys);
        EXPECT_TRUE(logs(c.second)) << qPrintable(host.log());
        measurement.stop();
        for (const char* line : {c.first, "\npolled\n", "\nhi\n"})
            EXPECT_TRUE(host.logged(line)) << line;
        // The monitor's record of all bytes it received. Addresses go out high byte first in both
        // modes, and just the written word differs. There is no call to address 1 in it, so the
        // target_call() of the init hook sends nothing.
        EXPECT_EQ(monitor_line(), QString("53 4e 00 00 10 00 49 04 4e 00 00 10 00 49 02 42 4e 00 00 10 03 49 01 "
                                          "4e 00 00 10 01 4a 02 %1 4e 00 00 00 20 48 4e 00 00 10 00 49 04 45")
                                      .arg(c.written));
    }
}

TEST_F(SerialTest, ASilentOrChatteringMonitorDoesNotHoldUpTheStop)
{
    for (const char* mode : {"silent", "chatty"}) {
        host.clear_log();
        // The text is printed before the first read, so the stop arrives while up to 1000 reads
        // are still to come.
        start_monitor(mode,
                      R"(on start { int i; printf ("reading\n"); for (i = 0; i < 1000; i++) target_read_byte (0); })");
        ASSERT_TRUE(logs("reading"));
        measurement.stop();
        EXPECT_TRUE(host.logged("measurement stopped.")) << mode;
    }
}

TEST_F(SerialTest, RawBytesOfAllValuesAreEchoedAndThoseOfTheStopHookArrive)
{
    // Adding 256 shows that just the low byte is sent: 65 becomes 321 and goes out as 65 again.
    // The stop hook passes a length of 3, so the exclamation mark stays behind.
    start_raw(R"(on SerialChar { serialSendByte (this + 256); } stop { serialSendString ("bye!", 3); })");
    std::string block(500, '\0');
    // Twenty blocks of 500 bytes. Each is longer than 256 and so contains every byte value, and
    // each has to come back complete before the next is sent.
    for (int sent = 0; sent < 10'000;) {
        std::ranges::generate(block, [&] { return char(sent++); });
        device.send(block);
        ASSERT_EQ(device.receive(block.size()), block);
    }
    measurement.stop();
    // The measurement is already stopped here, so bytes sent by the stop hook must get out before
    // the port is closed.
    EXPECT_EQ(device.receive(3), "bye");
}

TEST_F(SerialTest, AScriptWaitsForBytesUntilTheStopAndASlowOneLosesNone)
{
    // The first read runs into its 1 ms limit and gives -1. The second takes one of the 4000
    // bytes, which leaves 3999 for the hook, so its count is reached only if none is lost during
    // the pause. The hook then waits again, and the stop has to end that wait.
    start_raw(R"(
        variables { int count; }
        on start { printf ("%d\n", serialReceiveByte (1)); printf ("got %d\n", serialReceiveByte (600000)); sleep_1ms (50); }
        on SerialChar { if (++count == 3999) { printf ("all\n"); serialReceiveByte (600000); } })");
    ASSERT_TRUE(logs("-1\n"));
    device.send(std::string(4000, 'A'));
    EXPECT_TRUE(logs("got 65\n") && logs("all\n"));
    measurement.stop();
    EXPECT_TRUE(host.logged("measurement stopped."));
}

TEST_F(SerialTest, AnUnpluggedDeviceIsReportedOnceAndAMissingOneFailsTheStart)
{
    // The stop hook writes to the device after it is gone, which must not lead to a second report.
    start_raw("stop { serialSendByte (1); }");
    device.unplug();
    ASSERT_TRUE(logs("hung up"));
    measurement.stop();
    EXPECT_EQ(host.log().count("hung up"), 1);

    // Needed before configure(), which insists on an empty error log.
    host.clear_log();
    // The same interface object is configured again with another port, so it also has to get over
    // the earlier hang-up.
    configure(std::move(serial), "no_such_port", R"(on start { printf ("started\n"); })");
    EXPECT_EQ(measurement.start(), ZelMeasurement::StartResult::interface_failed);
    EXPECT_TRUE(host.logged("Serial error 'Create File '/dev/no_such_port' failed: 2'."));
    EXPECT_FALSE(host.logged("started\n"));
}

TEST_F(SerialTest, AMonitorOnAMissingPortIsReportedAndTheMeasurementRunsWithoutIt)
{
    // Unlike the raw interface, which fails the start, a controller without its port lets the
    // measurement run, and its reads return 0.
    configure(std::make_unique<ZelController>(&host, &host.notification), "no_such_port",
              R"(on start { printf ("read %d\n", target_read_long (0x1000)); })");
    EXPECT_EQ(measurement.start(), ZelMeasurement::StartResult::started);
    EXPECT_TRUE(host.logged("Serial error 'Create File '/dev/no_such_port' failed: 2 !'."));
    EXPECT_TRUE(logs("read 0\n"));
}

TEST_F(SerialTest, ModemLinesRunTheirHooks)
{
    auto port = std::make_unique<PortWithModemLines>();
    // Taken before the port is moved away. The interface owns the port from then on, so the
    // reference is valid as long as the interface keeps it.
    PortWithModemLines& lines = *port;
    start_raw(R"(on SerialCts { printf ("cts %d\n", this); serialLineControl (7); }
                 on SerialDsr { printf ("dsr %d\n", this); }
                 on SerialRing { printf ("ring %d\n", this); })",
              std::move(port));
    lines.cts = true;
    EXPECT_TRUE(logs("cts 1\n") && logs("dsr 1\n"));
    // The ring line is high from the beginning, and that alone runs no hook. Only the change to
    // low below does.
    EXPECT_FALSE(lines.rts || host.logged("ring"));
    lines.ring = false;
    EXPECT_TRUE(logs("ring 0\n"));
}

TEST(SerialMarks, TellBreaksFromDataAndFromBytesWithALineError)
{
    SerialMarkDecoder decoder;
    std::vector<int> decoded;
    // 0xff introduces a mark. Doubled it is a plain 0xff, followed by 0 0 it is a break, and
    // followed by 0 and another value it is that value received with an error. So ff ff gives
    // 0xff, ff 0 0 the break and ff 0 ff again 0xff.
    for (const uint8_t byte : {0, 0xff, 0xff, 0, 0xff, 0, 0, 0xff, 0, 0xff, 7})
        decoded.push_back(decoder.decode(byte));
    // Bytes in the middle of a mark yield no value yet.
    std::erase(decoded, SerialMarkDecoder::nothing);
    EXPECT_THAT(decoded, testing::ElementsAre(0, 0xff, 0, SerialMarkDecoder::line_break, 0xff, 7));
}

TEST(SerialPort, IsExclusiveRefusesWhatIsNoTerminalAndFramesAsAsked)
{
    const test_support::PseudoTerminal device;
    SerialPort first, second;
    // open() returns something that tests as true on failure, so a false result is the success
    // here.
    EXPECT_FALSE(first.open({device.port()}, SerialPort::Breaks::ignored));
    EXPECT_TRUE(second.open({device.port()}, SerialPort::Breaks::ignored));
    // The null device can be opened, but it is no terminal and has to be refused.
    EXPECT_TRUE(second.open({"null"}, SerialPort::Breaks::ignored));
    // COM ports count from 1 and ttyS devices from 0.
    EXPECT_EQ(platform::serial_device_path("COM12"), "/dev/ttyS11");

    constexpr uint32_t framing = CSIZE | PARENB | PARODD | CSTOPB;
    EXPECT_EQ(platform::serial_control_flags({.stop_bits = 15, .character_size = 7, .parity = 2}) & framing,
              CS7 | PARENB | PARODD | CSTOPB);
    // A size of 9 ends up as 8 bits. Parity 1 sets no PARODD and is therefore even, where 2 above
    // is odd.
    EXPECT_EQ(platform::serial_control_flags({.character_size = 9, .parity = 1}) & framing, CS8 | PARENB);
}
