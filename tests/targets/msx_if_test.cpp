/*
 * Drives the MSX interface against a scripted module on a loopback address and checks both ends:
 * the SOAP requests that the module kept as files, and the values, log lines and script output on
 * the host's side. The fixture's set_up starts the module, points the interface at it and
 * registers a recording consumer for both inputs; a test then starts the measurement and mostly
 * stops it before comparing. The tests without the fixture look directly at session checks,
 * service faults, configuration, the signal list and the layout of the script's record.
 */
#include "config/config.h"
#include "interfaces/signal_if_type.h"
#include "interfaces/signal_list.h"
#include "support/gui.h"
#include "support/programs.h"
#include "support/script_test.h"
#include "targets/msx_if.h"
#include "targets/msx_module.h"

using test_support::MsxModule;
using test_support::wait_until;

namespace {

/// Inputs 2 and 5; input 5 reads 5 V bipolar, doubled and raised by 1.
MsxSettings two_inputs(const QString& address)
{
    // The interval holds for a whole scan of the active inputs. With two of them the start request
    // carries a delay of 1000, which is 2 x 500. A test that activates another number of inputs
    // has to expect another delay.
    MsxSettings settings{.active = true, .remote_address = address, .sample_interval_us = 500};
    settings.channels[2].active = true;
    settings.channels[5] = {.active = true, .modes = {1, 1}, .name = "CHANNEL05", .factor = 2, .offset = 1};
    return settings;
}

/// The texts of the element, one after the other.
QString xpath(const QString& file, const QString& element)
{
    // Matching by local-name() makes the query independent of the namespace prefixes in the SOAP
    // envelope. xmllint puts line breaks between text nodes, so removing them joins the entries of
    // an array into one string, for example 2, 5, 0 into "250".
    return QString(test_support::run_program("xmllint",
                                             {"--xpath", QString("//*[local-name()='%1']//text()").arg(element), file})
                       .output)
        .remove('\n');
}

class MsxInterface : public test_support::ScriptTest {
protected:
    // The module has to run before the settings are applied, because they take its address, and
    // the signals have to exist before a consumer can be made for them. Afterwards consumers[0]
    // belongs to input 2 and consumers[1] to input 5. The last address byte differs between the
    // tests, so no two modules share an address.
    void set_up(uint8_t last, const QStringList& options)
    {
        module.emplace(last, options);
        msx.apply_settings(two_inputs(module->address()));
        for (const char* name : {"DEVICE.CHANNEL02", "DEVICE.CHANNEL05"}) {
            consumers.emplace_back(std::make_shared<test_support::RecordingConsumer>(msx.signal_list().find(name)));
            ASSERT_EQ(msx.register_signal_consumer(consumers.back()), 0) << name;
        }
    }
    // Runs before the members are destroyed, so the measurement ends while the consumers and the
    // module still exist, even when an assertion has left the test early.
    ~MsxInterface() override { measurement.stop(); }

    ZelMsxIf msx{&host, &host.notification};
    ZelMeasurement measurement{host};
    std::optional<MsxModule> module;
    std::vector<std::shared_ptr<test_support::RecordingConsumer>> consumers;
};

TEST_F(MsxInterface, StartsTheSequenceOfTheActiveInputsAndStopsIt)
{
    set_up(1, {});
    ASSERT_EQ(measurement.start(), ZelMeasurement::StartResult::started) << host.log().toStdString();
    measurement.stop();

    // The exact list also shows that a start without trouble asks for the module type and the
    // channel type once, and that stopping releases the sequence with a single request.
    EXPECT_EQ(module->operations(),
              QStringList({"GetModuleType", "AnalogInputGetChannelType", "AnalogInputInitAndStartSequence",
                           "AnalogInputStopAndReleaseSequence"}));
    // Requests are numbered from 0 in the order of the operations above, so index 2 is the start
    // of the sequence.
    const QString start = module->requests()[2];
    EXPECT_EQ(xpath(start, "ulNbrOfChannel"), "2");
    // The list is packed: the active inputs 2 and 5 come first and zeros fill it up to 16 entries.
    // The count of 2 sent with it tells which entries are meant.
    EXPECT_EQ(xpath(start, "pulChannelList"), "25" + QString(14, '0'));
    // Gain and polarity are indexed by input number, unlike the channel list. The 1 at position 2
    // here belongs to input 2, and the 1 at position 5 of the polarity belongs to input 5.
    EXPECT_EQ(xpath(start, "pulGainArray"), "2212" + QString(12, '2'));
    EXPECT_EQ(xpath(start, "pulPolarityArray"), "000001" + QString(10, '0'));
    EXPECT_EQ(xpath(start, "ulDelayValue"), "1000");
    EXPECT_EQ(xpath(start, "ulDataFormat"), "7");
    EXPECT_EQ(xpath(start, "ulConversionTime"), "50");
    EXPECT_TRUE(host.logged("Module Type: MSX-E3011"));
    EXPECT_TRUE(host.logged("SOAP IP Address: " + module->address() + ":5555"));
    EXPECT_TRUE(host.logged("assign 1 -> phys=5"));
}

TEST_F(MsxInterface, RecordsInOddPiecesAllArriveScaledAndTheHookSeesTheLatest)
{
    // Pieces of 7 bytes do not line up with the records, so the receiver has to join partial reads
    // before it can take a record apart.
    set_up(2, {"--records", "1000", "--piece", "7"});
    // Sequence numbers start at 0, so 999 is the last of 1000 records. The channel values are
    // multiplied by 100 before the cast because the format prints integers: 0.5 becomes 50 and 4.0
    // becomes 400.
    ASSERT_EQ(compile(msx, R"(
        variables { int runs; }
        on MsxRecord {
            runs++;
            if (this.sequence == 999)
                printf("last %d %d %d %d %d %d\n", this.channels, this.timestamp_s, this.timestamp_us,
                       this.timestamp_ms, (int)(this.CHANNEL02 * 100), (int)(this.CHANNEL05 * 100));
        }
    )"),
              0)
        << host.log().toStdString();
    ASSERT_EQ(measurement.start(), ZelMeasurement::StartResult::started) << host.log().toStdString();
    EXPECT_TRUE(wait_until([&] { return consumers[1]->values().size() >= 1000; }, 20'000));
    // The consumers and the script are served separately, so complete values do not imply that the
    // handler has printed yet. Stopping without this wait could lose the line.
    EXPECT_TRUE(wait_until([&] { return !printed(msx).empty(); }, 5'000));
    measurement.stop();

    const auto second = consumers[1]->values();
    ASSERT_EQ(second.size(), 1000u);
    ASSERT_EQ(consumers[0]->values().size(), 1000u);
    // Signal times count from the first record, while the script sees the module's own clock. The
    // last record is therefore 999000 microseconds here, but 1000 s and 999000 microseconds in the
    // printed line.
    EXPECT_EQ(second.front().time.to_microseconds(), 0);
    EXPECT_EQ(second.back().time.to_microseconds(), 999'000);
    // Input 5 has factor 2 and offset 1, so a raw 1.5 arrives as 1.5 x 2 + 1 = 4. Input 2 keeps
    // its raw 0.5.
    for (const auto& value : second)
        ASSERT_DOUBLE_EQ(value.to_double(), 4.0);
    EXPECT_DOUBLE_EQ(consumers[0]->values().back().to_double(), 0.5);
    EXPECT_THAT(printed(msx), testing::Contains("last 2 1000 999000 0 50 400"));
    // Ending the data connection in the course of a normal stop must not show up as a receive
    // error.
    EXPECT_FALSE(host.logged("recv()"));
}

TEST_F(MsxInterface, TheModulesOwnTextsAreLoggedAsTheyStand)
{
    // The type name holds printf conversions. Used as a format string, it would make the logger
    // fetch arguments that do not exist, and %n would even write through one.
    set_up(5, {"--module-type", "100%s%n%d"});
    ASSERT_EQ(measurement.start(), ZelMeasurement::StartResult::started) << host.log().toStdString();
    EXPECT_TRUE(host.logged("Module Type: 100%s%n%d"));
}

TEST_F(MsxInterface, ASequenceStillRunningIsStoppedAndStartedOnceMore)
{
    set_up(3, {"--busy", "1"});
    ASSERT_EQ(measurement.start(), ZelMeasurement::StartResult::started) << host.log().toStdString();
    // After the refused start the interface releases the old sequence and repeats the opening from
    // GetModuleType on, not just the start request. mid(0, 7) limits the comparison to these two
    // rounds.
    EXPECT_EQ(module->operations().mid(0, 7),
              QStringList({"GetModuleType", "AnalogInputGetChannelType", "AnalogInputInitAndStartSequence",
                           "AnalogInputStopAndReleaseSequence", "GetModuleType", "AnalogInputGetChannelType",
                           "AnalogInputInitAndStartSequence"}));
    EXPECT_TRUE(host.logged("Try to stop and restart...."));
}

TEST_F(MsxInterface, AModuleThatNeverEndsItsSequenceOrRefusesFailsTheStart)
{
    // The last column tells retried failures from final ones: a module that stays busy gets
    // start_attempts start requests, a refused start is not repeated, and a fault in the first
    // query prevents the start request altogether.
    const struct {
        QStringList options;
        const char* logged;
        int sequence_starts;
    } cases[] = {
        {{"--busy", "-1"}, "The module did not start the acquisition sequence.", MsxSession::start_attempts},
        {{"--fault", "GetModuleType"}, "WSAEventSelect(): r=-1", 0},
        {{"--fault", "AnalogInputInitAndStartSequence"}, "SOAP Error : AnalogInputInitAndStartSequence refused", 1},
    };
    uint8_t last = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        host.clear_log();
        // These locals hide the fixture's members of the same names, so a case begins with a fresh
        // interface and a module on its own address. Being declared first, the module outlives the
        // interface and the measurement.
        MsxModule module(last++, c.options);
        ZelMsxIf msx(&host, &host.notification);
        msx.apply_settings(two_inputs(module.address()));
        ZelMeasurement measurement(host);
        EXPECT_NE(measurement.start(), ZelMeasurement::StartResult::started);
        measurement.stop();
        EXPECT_TRUE(host.logged(c.logged)) << host.log().toStdString();
        EXPECT_EQ(module.operations().count("AnalogInputInitAndStartSequence"), c.sequence_starts);
    }
}

TEST_F(MsxInterface, ADataConnectionThatTheModuleClosesIsOneErrorLine)
{
    set_up(4, {"--records", "5", "--close"});
    ASSERT_EQ(measurement.start(), ZelMeasurement::StartResult::started) << host.log().toStdString();
    EXPECT_TRUE(wait_until([&] { return host.log(ZelLogLevel::error).contains("closed"); }, 10'000));
    // The condition cannot become true, so this simply lets 300 ms pass. A receiver that kept
    // reading the closed connection would log its error again in that time, and the count below
    // would exceed 1.
    test_support::wait_until([] { return false; }, 300);
    measurement.stop();
    EXPECT_EQ(host.log(ZelLogLevel::error).count("closed the data connection"), 1);
    EXPECT_EQ(consumers[1]->values().size(), 5u);
}

TEST(MsxSessionCheck, AsksTheModuleForItsErrorTextOnlyForItsSystemErrors)
{
    MsxModule module(20, {});
    test_support::FakeHost host;
    MsxSession session(nullptr);
    MsxService service;
    service.set_endpoint(module.address().toStdString() + ":5555");
    // A return value of 0 is a success even with a leftover syserrno of 3. Of the failures, -1 and
    // -120 lead to a Strerror request, while -50 and -100 do not.
    const struct {
        int return_value;
        int syserrno;
        bool asks;
    } cases[] = {{-50, 3, false}, {-120, 3, true}, {-100, 0, false}, {-1, 0, true}, {0, 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.return_value);
        // The module's list of operations grows over the cases, so the difference is what counts.
        const qsizetype before = module.operations().count("Strerror");
        EXPECT_EQ(session.check(service, {0, c.return_value, c.syserrno}, "call", true), c.return_value == 0 ? 0 : 1);
        EXPECT_EQ(module.operations().count("Strerror") - before, c.asks ? 1 : 0);
    }
}

TEST(MsxService, ACallThatFailsKeepsItsFaultTextAndLetsGoOfTheFault)
{
    // Nothing listens there. Under the leak checker every fault object that a call leaves behind is a finding.
    MsxService service;
    service.set_endpoint("127.0.23.99:47999");
    std::string text = "unchanged";
    // From the second round on, a call begins while the service still holds the fault text of the
    // one before.
    for (int call = 0; call < 3; ++call) {
        EXPECT_NE(service.get_module_type(text).call, 0);
        EXPECT_FALSE(service.fault().empty());
    }
    EXPECT_EQ(text, "unchanged");
}

TEST(MsxConfiguration, KeepsTheInputsExactlyAndTheFirstSixteenGroups)
{
    test_support::FakeHost host;
    PnxConfig stored;
    // The first input has both a plain name and a UTF-8 name, and the UTF-8 one wins. The second
    // has neither and is named after its index, CHANNEL01.
    stored.parse("[MSXE3011]\nactive=1\nremote_ip_address=\"10.0.0.7\"\nsample_rate_usec=2000\n"
                 "units=( ( {active}1 {gain}1 {polarity}1 {factor}0.000152587890625 {offset}-0.1 {name}\"volts\" "
                 "{name_utf8}\"V\xc3\xb6lt\" {unit}\"mV\" ) ( {active}1 ) )\n");
    auto msx = make_interface<ZelMsxIf>(stored.first_group(), &host, &host.notification);
    ASSERT_EQ(msx->packet_channel_count(), 1);
    EXPECT_EQ(msx->packet_channel(0)->name(), "Received UDP-Packets");
    const MsxSettings settings = msx->settings();
    EXPECT_EQ(settings.channels[0].name, QString::fromUtf8("V\xc3\xb6lt"));
    // The factor is 5/32768, exact in binary, so an exact comparison is justified. It needs 15
    // decimal places in the file; written with six significant digits, it would come back changed.
    EXPECT_EQ(settings.channels[0].factor, 0.000152587890625);
    EXPECT_EQ(settings.channels[0].modes, (std::array{1, 1}));
    EXPECT_EQ(settings.channels[1].name, "CHANNEL01");
    EXPECT_EQ(settings.sample_interval_us, 2000);
    const ZelSignal* signal = msx->signal_list().find(QString::fromUtf8("DEVICE.V\xc3\xb6lt"));
    ASSERT_NE(signal, nullptr);
    EXPECT_EQ(signal->unit(), "mV");
    // The 5 V bipolar range goes through factor and offset: 5 x 0.000152587890625 is about
    // 0.00076, so the limits lie that far below and above -0.1.
    EXPECT_DOUBLE_EQ(signal->min(), -5 * 0.000152587890625 - 0.1);
    EXPECT_DOUBLE_EQ(signal->max(), 5 * 0.000152587890625 - 0.1);

    PnxConfig saved;
    msx->write_configuration(saved);
    auto again = make_interface<ZelMsxIf>(saved.first_group(), &host, &host.notification);
    EXPECT_EQ(again->settings(), settings);
    EXPECT_TRUE(saved.to_text().find("0.000152587890625") != std::string::npos);
}

} // namespace

namespace {

TEST(MsxChannelSignals, FollowTheInputsAndKeepWhatIsInUse)
{
    test_support::ScopedStartupOptions options;
    test_support::FakeHost host;
    ZelMsxIf msx(&host, &host.notification);
    MsxSettings settings = two_inputs("127.0.0.1");
    settings.channels[5].active = false;
    // With a factor of 0 the whole input range collapses onto the offset, so minimum and maximum
    // are both 3.
    settings.channels[7] = {.active = true, .modes = {0, 0}, .name = "seven", .factor = 0, .offset = 3};
    msx.apply_settings(settings);
    ASSERT_NE(msx.signal_list().find("DEVICE.seven"), nullptr);
    EXPECT_EQ(msx.signal_list().find("DEVICE.seven")->min(), 3.0);
    EXPECT_EQ(msx.signal_list().find("DEVICE.seven")->max(), 3.0);
    EXPECT_EQ(msx.signal_list().find("DEVICE.CHANNEL05"), nullptr);

    ZelSignal* used = msx.signal_list().find("DEVICE.CHANNEL02");
    // The use count decides what happens to the signal of an input that is switched off: this one
    // has to stay at its address, undefined, because someone may hold a pointer to it, while the
    // unused "seven" is removed.
    used->add_use();
    settings.channels[2].active = false;
    settings.channels[7].active = false;
    QStringList announced;
    // Connected after the first apply_settings, so the list holds names announced from the second
    // one on.
    QObject::connect(&host.notification, &ZelSignalIfNotification::signal_changed,
                     [&](const QString&, const QString& name) { announced.append(name); });
    msx.apply_settings(settings);
    EXPECT_EQ(msx.signal_list().find("DEVICE.CHANNEL02"), used);
    EXPECT_FALSE(used->is_defined());
    EXPECT_EQ(msx.signal_list().find("DEVICE.seven"), nullptr);
    EXPECT_TRUE(announced.contains("DEVICE.CHANNEL02"));
    used->remove_use();
}

TEST(MsxRecordLayout, AnInputNamedLikeAHeadMemberHasNoMember)
{
    test_support::ScopedStartupOptions options;
    test_support::FakeHost host;
    test_support::TempDir folder;
    ZelMsxIf msx(&host, &host.notification);
    MsxSettings settings = two_inputs("127.0.0.1");
    // The script's record has a head member of this name. The head member keeps it, and the input
    // gets no member, which the layout shows as address 0; input 5 still gets its own.
    settings.channels[2].name = "sequence";
    msx.apply_settings(settings);
    msx.set_script_file(folder.write("r.sig", "on MsxRecord { printf(\"%d\", this.sequence); }"));
    ASSERT_EQ(msx.reload_script(), 0) << host.log().toStdString();
    const ChannelRecordLayout& layout = msx.record_layout();
    ASSERT_TRUE(layout.address);
    EXPECT_EQ(*layout.address % 8, 0u);
    EXPECT_EQ(layout.member_addresses[2], 0u);
    EXPECT_EQ(layout.member_addresses[5], *layout.address + 20);
}

} // namespace
