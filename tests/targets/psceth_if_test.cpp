/*
 * Runs the PSC-ETH interface against a small SCPI server on a loopback address that answers
 * queries from a table and records the commands it gets. The fixture's set_up starts the server,
 * configures the interface and registers a consumer for the measured voltage. On starting, the
 * interface asks for identity and limits, then polls the device; scripts run with the packets and
 * send settings in between. The tests compare the server's commands with the values, log lines and
 * printed texts, and the last one covers defaults and saving.
 */
#include "config/config.h"
#include "interfaces/signal_if_type.h"
#include "interfaces/signal_list.h"
#include "support/gui.h"
#include "support/script_test.h"
#include "targets/ip_address.h"
#include "targets/psceth_if.h"
#include "targets/scpi_server.h"
#include "targets/udp_peer.h"

#include <QEventLoop>
#include <QLocale>
#include <QTimer>

#include <ctime>

using test_support::loopback;
using test_support::ScpiServer;
using testing::ElementsAre;

namespace {

// The strings of an entry are the pieces in which its answer is sent, so "12." and "345\n" have to
// be joined to 12.345 before parsing. The current ends in \r\n, which has to be accepted like a
// bare \n. If the stray 77.0 were taken for an answer, it would become the voltage limit and every
// later answer would be off by one query.
const std::map<std::string, ScpiServer::Fragments> device_answers{
    // A line that nobody asked for is not the answer to the next query.
    {"*IDN?", {"PSC-ETH 1.0\n77.0\n"}},       {"SOURCE:VOLTAGE:MAXIMUM?", {"30.000\n"}},
    {"SOURCE:CURRENT:MAXIMUM?", {"5.000\n"}}, {"MEASURE:VOLTAGE?", {"12.", "345\n"}},
    {"MEASURE:CURRENT?", {"1.5\r\n"}},        {"UINPUT:CONDITION?", {"3\n"}},
};

class PscEthInterface : public test_support::ScriptTest {
protected:
    /// A device on 127.0.21.<last>:48000.
    void set_up(uint8_t last, const std::map<std::string, ScpiServer::Fragments>& answers = device_answers)
    {
        // The server has to listen before the measurement starts, because the interface connects
        // during the start and fails if nobody is there.
        server.emplace(platform::Ipv4Endpoint{loopback(last, 21), 48000}, answers);
        psceth.apply_settings(
            {.active = true, .remote_address = ip_address_text(loopback(last, 21)), .remote_port = 48000});
        voltage.emplace(psceth.signal_list().find("DEVICE.Measured Voltage"));
        ASSERT_EQ(psceth.register_signal_consumer(&*voltage), 0);
    }
    // The consumer is registered by its plain address and is the first member to be destroyed, so
    // polling has to end before that.
    ~PscEthInterface() override { measurement.stop(); }

    void start() { ASSERT_EQ(measurement.start(), ZelMeasurement::StartResult::started) << host.log().toStdString(); }
    bool has_command(const std::string& command) const
    {
        const auto commands = server->commands();
        return std::ranges::find(commands, command) != commands.end();
    }

    ZelPscEthIf psceth{&host, &host.notification};
    ZelMeasurement measurement{host};
    std::optional<ScpiServer> server;
    std::optional<test_support::RecordingConsumer> voltage;
};

TEST_F(PscEthInterface, AsksForIdentityAndMaximaThenPollsAndCollectsSplitAnswers)
{
    set_up(1);
    const QLocale before;
    // German writes a decimal comma. Commands and parsing must keep the point whatever the default
    // locale is; otherwise "30.000" would go out as "30,000" and 12.345 would be misread.
    QLocale::setDefault(QLocale(QLocale::German));
    // The request for 40 V lies above the 30 V that the device gave as its maximum, so it has to
    // go out limited, as 30.000.
    ASSERT_EQ(compile(psceth, R"(
        on PscEthPacket {
            if (this.sequence_number == 3) pscethSetVoltage(40);
            printf("packet %d %d\n", this.sequence_number, this.timestamp_s);
        }
    )"),
              0)
        << host.log().toStdString();
    start();
    EXPECT_TRUE(test_support::wait_until([&] { return has_command("SOURCE:VOLTAGE 30.000"); }, 10'000));
    EXPECT_TRUE(test_support::wait_until([&] { return voltage->values().size() >= 6; }, 10'000));
    measurement.stop();
    // The default locale belongs to the whole process, so it is put back before the assertions,
    // which might leave the test.
    QLocale::setDefault(before);

    const auto commands = server->commands();
    ASSERT_GE(commands.size(), 8u);
    // Three queries open the connection, then the first poll asks for the inputs, the voltage and
    // the current in this order.
    EXPECT_THAT(std::vector(commands.begin(), commands.begin() + 6),
                ElementsAre("*IDN?", "SOURCE:VOLTAGE:MAXIMUM?", "SOURCE:CURRENT:MAXIMUM?", "UINPUT:CONDITION?",
                            "MEASURE:VOLTAGE?", "MEASURE:CURRENT?"));
    for (const auto& value : voltage->values())
        EXPECT_DOUBLE_EQ(value.to_double(), 12.345);
    EXPECT_EQ(voltage->values().front().time.to_microseconds(), 0);
    EXPECT_TRUE(host.logged("Connected to PSC-ETH, ID='PSC-ETH 1.0'"));
    EXPECT_TRUE(host.logged("MAX VOLTAGE=30.000"));
    EXPECT_THAT(printed(psceth), testing::Contains("packet 0 0"));

    // The measurement queries come in pairs on a 100 ms beat: a late poll is followed by an early one, so only the
    // beat and the absence of doubled polls are steady under load.
    std::vector<std::chrono::milliseconds> polls;
    for (const auto& [command, time] : server->timed_commands()) {
        if (command == "MEASURE:VOLTAGE?")
            polls.push_back(time);
    }
    ASSERT_GE(polls.size(), 4u);
    // Starts at 2 to leave out the gap after the first poll, which may still be affected by the
    // start.
    for (std::size_t i = 2; i < polls.size(); ++i) {
        EXPECT_GE((polls[i] - polls[i - 1]).count(), 30);
        EXPECT_LE((polls[i] - polls[i - 1]).count(), 400);
    }
    // Measured from the second poll as well, so size - 2 gaps are averaged: with six polls, four
    // gaps of 100 ms give 400 / 4 = 100.
    const auto beat = (polls.back() - polls[1]).count() / static_cast<double>(polls.size() - 2);
    EXPECT_GE(beat, 75);
    EXPECT_LE(beat, 250);
}

TEST_F(PscEthInterface, AClosedConnectionIsOneErrorAndNoFurtherSamplesNorABusyThread)
{
    set_up(2);
    server->close_after(7);
    start();
    EXPECT_TRUE(test_support::wait_until([&] { return host.log(ZelLogLevel::error).contains("closed"); }, 10'000));
    const std::clock_t before = std::clock();
    // An event loop instead of a plain sleep keeps Qt's queued events and timers going while the
    // test waits.
    QEventLoop idle;
    QTimer::singleShot(500, &idle, &QEventLoop::quit);
    idle.exec();
    // std::clock counts the processor time of the whole process. A thread spinning on the closed
    // socket would use about 500 ms in this half second, an idle one next to nothing, and the
    // limit of 250 lies between them.
    const double cpu_ms = 1000.0 * double(std::clock() - before) / CLOCKS_PER_SEC;
    measurement.stop();

    EXPECT_LT(cpu_ms, 250.0);
    EXPECT_EQ(host.log(ZelLogLevel::error).count("closed"), 1);
    // A query that ends with the connection must not be recorded as a reading of 0.
    for (const auto& value : voltage->values())
        EXPECT_NE(value.to_double(), 0.0);
}

TEST_F(PscEthInterface, ScriptSettingsGoOutInTheirOrderAndFormat)
{
    set_up(3);
    // The handler runs for each packet, so done restricts the calls to the first one. The array
    // holds "X" and a line feed; a length of -1 and one of 3, beyond its two bytes, are refused
    // with -1, and the length 2 is sent and returns 2.
    ASSERT_EQ(compile(psceth, R"(
        variables { int done; byte line[2]; }
        on PscEthPacket {
            if (done == 0) {
                done = 1;
                line[0] = 88;
                line[1] = 10;
                printf("sent %d %d %d\n", pscethSendData(line, -1), pscethSendData(line, 3), pscethSendData(line, 2));
                pscethSetVoltage(1.9996);
                pscethSetCurrent(-3);
                pscethSetOutput(0);
                pscethSetUserOutput(9, 1);
                pscethSetUserOutput(0, 5);
                printf("input %d\n", pscethGetUserInput());
            }
        }
    )"),
              0)
        << host.log().toStdString();
    start();
    // The user output is the last setting of the script, so once it has arrived the three before
    // it are there too, and first + 4 stays within the list.
    EXPECT_TRUE(test_support::wait_until([&] { return has_command("UOUTPUT 33"); }, 10'000));
    measurement.stop();
    const auto commands = server->commands();
    const auto first = std::ranges::find(commands, "SOURCE:VOLTAGE 2.000");
    ASSERT_NE(first, commands.end());
    // Values go out with three decimals, so 1.9996 is rounded to 2.000, and the negative current
    // is raised to 0.000. 33 is 32 + 1, bits 5 and 0: the two user output calls come out as one
    // command.
    EXPECT_THAT(std::vector(first, first + 4),
                ElementsAre("SOURCE:VOLTAGE 2.000", "SOURCE:CURRENT 0.000", "OUTPUT 0", "UOUTPUT 33"));
    EXPECT_THAT(printed(psceth), testing::Contains("input 3"));
    EXPECT_THAT(printed(psceth), testing::Contains("sent -1 -1 2"));
    // Exactly one "X" confirms that the refused lengths sent nothing.
    EXPECT_EQ(std::ranges::count(commands, "X"), 1);
}

TEST_F(PscEthInterface, ReadsSignedAndExponentAnswers)
{
    auto answers = device_answers;
    // Instruments may answer with a sign and an exponent. These are the usual numbers in that
    // form: +3.0000E+01 is 30 and has to be logged as 30.000, and +5 has to be read as the integer
    // 5.
    answers["SOURCE:VOLTAGE:MAXIMUM?"] = {"+3.0000E+01\n"};
    answers["MEASURE:VOLTAGE?"] = {"+1.2345E+01\n"};
    answers["UINPUT:CONDITION?"] = {"+5\n"};
    set_up(4, answers);
    ASSERT_EQ(compile(psceth, R"(
        on PscEthPacket {
            if (this.sequence_number == 0) printf("input %d\n", pscethGetUserInput());
        }
    )"),
              0)
        << host.log().toStdString();
    start();
    EXPECT_TRUE(test_support::wait_until([&] { return voltage->values().size() >= 2; }, 10'000));
    measurement.stop();

    EXPECT_TRUE(host.logged("MAX VOLTAGE=30.000"));
    ASSERT_FALSE(voltage->values().empty());
    EXPECT_DOUBLE_EQ(voltage->values().front().to_double(), 12.345);
    EXPECT_THAT(printed(psceth), testing::Contains("input 5"));
}

TEST_F(PscEthInterface, ADeviceThatIsNotThereFailsTheStart)
{
    // No server is set up in this test, so the connection attempt has to fail, and the start has
    // to report that instead of polling without a device.
    psceth.apply_settings({.active = true, .remote_address = "127.0.21.9", .remote_port = 48009});
    EXPECT_EQ(measurement.start(), ZelMeasurement::StartResult::interface_failed);
    EXPECT_TRUE(host.log(ZelLogLevel::error).contains("Unable to connect TCP socket to PSC-ETH"));
}

TEST(PscEthConfiguration, ANewInterfaceHasItsSignalsAndSavingKeepsEverything)
{
    test_support::FakeHost host;
    // Without a stored group the interface still creates its signals and takes the address meant
    // for a new one.
    const auto fresh = make_interface<ZelPscEthIf>(nullptr, &host, &host.notification);
    ASSERT_NE(fresh->signal_list().find("DEVICE.Measured Current"), nullptr);
    EXPECT_EQ(fresh->signal_list().find("DEVICE.Measured Current")->unit(), "Amps");
    EXPECT_EQ(fresh->settings().remote_address, "192.168.0.100");

    PnxConfig stored;
    // The group lacks an address and a local port. A missing address loads as a different default
    // from that of a new interface, so the two cases must not be merged.
    stored.parse("[PSC-ETH]\nactive=1\nremote_port_changed=1\nlocal_port_valid=1\n");
    const auto loaded = make_interface<ZelPscEthIf>(stored.first_group(), &host, &host.notification);
    EXPECT_EQ(loaded->settings().remote_address, "255.255.255.255");
    EXPECT_EQ(loaded->settings().local_port, 8462);
    EXPECT_EQ(loaded->signal_list().count(), 2);
    PnxConfig saved;
    loaded->write_configuration(saved);
    const auto again = make_interface<ZelPscEthIf>(saved.first_group(), &host, &host.notification);
    // The settings filled in by defaults have to survive saving too, not just those that the first
    // text contained.
    EXPECT_TRUE(again->settings() == loaded->settings());
}

} // namespace
