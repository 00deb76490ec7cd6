#include "interfaces/hw_user_names.h"
#include "interfaces/signal_list.h"
#include "interfaces/signal_registration.h"
#include "support/script_test.h"
#include "targets/lj_double.h"
#include "targets/lj_if.h"
#include "targets/value_collector.h"

#include <chrono>
#include <thread>

using test_support::LjDouble;

namespace {

using Collector = test_support::ValueCollector;

class LjInterface : public test_support::ScriptTest {
protected:
    LjInterface()
    {
        // Input 0 is scaled with factor 2 and offset 1, so 1.5 V is reported as 1.5 * 2 + 1 = 4.
        // Input 3 keeps its default scaling and reports 0.25.
        lj_double.set_volts(0, 1.5);
        lj_double.set_volts(3, 0.25);
        LjSettings settings = lj.settings();
        settings.active = true;
        settings.channels[0].active = true;
        settings.channels[0].factor = 2;
        settings.channels[0].offset = 1;
        settings.channels[3].active = true;
        lj.apply_settings(settings, false);
    }
    // Stopped before the members go, so that nothing is still running when the interface and the
    // double are destroyed.
    ~LjInterface() override { measurement.stop(); }

    void start() { ASSERT_EQ(measurement.start(), ZelMeasurement::StartResult::started) << host.log().toStdString(); }
    /// Waits until the interface has printed `count` lines that start with `prefix`.
    std::vector<std::string> wait_for(const std::string& prefix, std::size_t count)
    {
        std::vector<std::string> found;
        // Gives up after 2000 tries of 2 ms, at least four seconds, and then returns what there
        // is. The result can hold fewer or more lines than asked for, so callers check its
        // content.
        for (int tries = 0; tries < 2000 && found.size() < count; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            // Each pass sees the whole output again, so the matches are collected anew instead of
            // being added twice.
            found.clear();
            for (const std::string& line : printed(lj))
                if (line.rfind(prefix, 0) == 0)
                    found.push_back(line);
        }
        return found;
    }

    LjDouble lj_double;
    ZelLjIf lj{&host, &host.notification};
    ZelMeasurement measurement{host};
};

TEST_F(LjInterface, ChoosesTheDeviceBySerialOrUserNameAndEnablesTheActiveInputs)
{
    HwUserNames names;
    names.add_channel("LabJack", "U3", HwUserNames::serial_text(320067890), 1);
    names.set_user_name(0, "rig 2");
    // A known user name decides: "rig 2" selects its serial number even for the plain name "U3".
    // An unknown one falls back to the serial in the device name, and without any serial the first
    // device found is opened.
    const struct {
        const char* device;
        const char* user;
        const char* address;
        bool first_found;
    } cases[] = {
        {"U3", "", "1", true},
        {"U3-320067890", "", "320067890", false},
        {"U3-320067890", "nobody", "320067890", false},
        {"U3", "rig 2", "320067890", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device + std::string(" ") + c.user);
        LjSettings settings = lj.settings();
        settings.device_name = c.device;
        settings.device_user_name = c.user;
        lj.apply_settings(settings, false);
        lj.start_measurement();
        EXPECT_EQ(lj.device_address(), c.address);
        EXPECT_EQ(lj.opens_first_found(), c.first_found);
        lj.stop();
    }
    // The settings of the last case are still in force, so this start opens the device by the
    // serial behind "rig 2".
    start();
    measurement.stop();
    const QStringList calls = lj_double.calls();
    EXPECT_TRUE(calls.contains("OpenLabJack 320067890 0")) << calls.join('\n').toStdString();
    // The 9 has bits 0 and 3 set, 1 + 8, for the two active inputs.
    EXPECT_TRUE(calls.contains("ePut 2 2015 0 9 16")) << calls.join('\n').toStdString();
}

TEST_F(LjInterface, RecordHookSeesEachPollWhileATimerSetsTheDutyCycle)
{
    // Only the first three records are printed, so the list below can be compared exactly. The
    // levels are scaled by 100 to print as whole numbers: 4 becomes 400 and 0.25 becomes 25.
    ASSERT_EQ(compile(lj, R"(
        variables { msTimer t; int seen = 0; }
        on start { setTimer(t, 5); }
        on timer t { printf("pwm %d\n", ljPwmOutSetDutyCycle(0, 250)); setTimer(t, 5); }
        on LjRecord {
            int level = this.CHANNEL00 * 100;
            int other = this.CHANNEL03 * 100;
            if (seen < 3)
                printf("rec %d %d %d %d\n", this.sequence, this.channels, level, other);
            seen++;
        }
    )"),
              0)
        << host.log().toStdString();
    start();
    Collector level(lj.signal_list().find("DEVICE.CHANNEL00"));
    lj.register_signal_consumer(&level);
    const auto records = wait_for("rec ", 3);
    const auto pwm = wait_for("pwm ", 3);
    // Signal values reach the collector separately from the script's output, so they need a wait
    // of their own.
    for (int tries = 0; tries < 1000 && level.count() == 0; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    measurement.stop();

    EXPECT_THAT(records, testing::ElementsAre("rec 0 2 400 25", "rec 1 2 400 25", "rec 2 2 400 25"));
    EXPECT_THAT(pwm, testing::Each(testing::Eq("pwm 0")));
    EXPECT_EQ(level.last(), 4.0);
    // The expected 49151 is 65535 * (1000 - 250) / 1000 in whole numbers, for the 250 that the
    // script passes.
    EXPECT_TRUE(lj_double.calls().contains("ePut 1 2006 0 49151 0"));
}

TEST_F(LjInterface, I2cGoesThroughBuffersOfItsOwnAndRefusesLengthsBeyondTheArrays)
{
    // These two bytes are what the script reads from address 4 on: 0xab prints as 171 and 0xcd as
    // 205.
    lj_double.set_memory(4, 0xab);
    lj_double.set_memory(5, 0xcd);
    // Makes the setup alone fail, which the script sees as -2; the transfers after it still work.
    lj_double.fail_request(LJ_ioPUT_CONFIG, LJ_chI2C_OPTIONS, 7, 1);
    // The arrays hold 3 and 4 bytes. Write lengths of 4 and -1 are refused with -2, read lengths
    // of 5 and -2 with -3, while a read length of 0 is allowed and makes a plain write.
    ASSERT_EQ(compile(lj, R"(
        variables { byte wr[3]; byte rd[4]; LjI2cSetupData setup; }
        on start {
            setup.address = 0x50;
            printf("setup %d\n", ljI2cSetup(setup));
            wr[0] = 4;
            printf("read %d %d %d\n", ljI2cWriteRead(wr, 1, rd, 2), rd[0], rd[1]);
            wr[0] = 6; wr[1] = 17; wr[2] = 18;
            printf("write %d\n", ljI2cWriteRead(wr, 3, rd, 0));
            printf("bad %d %d %d %d\n", ljI2cWriteRead(wr, 4, rd, 1), ljI2cWriteRead(wr, -1, rd, 1),
                   ljI2cWriteRead(wr, 1, rd, 5), ljI2cWriteRead(wr, 1, rd, -2));
        }
    )"),
              0)
        << host.log().toStdString();
    start();
    const auto done = wait_for("bad ", 1);
    measurement.stop();
    EXPECT_THAT(printed(lj), testing::IsSupersetOf({"setup -2", "read 0 171 205", "write 0", "bad -2 -2 -3 -3"}));
}

TEST_F(LjInterface, AFailedOpenMakesNoFurtherCallsAndFailedResultsAreNoValues)
{
    lj_double.fail_open(1015);
    start();
    // Leaves time for polls that must not happen. The log below then has to hold the failed open
    // and nothing else.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    measurement.stop();
    EXPECT_TRUE(host.logged("OpenLabJack () -> 1015")) << host.log().toStdString();
    EXPECT_EQ(lj_double.calls(), QStringList({"OpenLabJack 1 1"}));

    // Clears the failed open together with the rest of the double's state, so the voltage of input
    // 3 has to be set again.
    lj_double.reset();
    lj_double.fail_request(LJ_ioGET_AIN, 0, 5, 0);
    lj_double.set_volts(3, 0.25);
    start();
    Collector failing(lj.signal_list().find("DEVICE.CHANNEL00"));
    Collector working(lj.signal_list().find("DEVICE.CHANNEL03"));
    lj.register_signal_consumer(&failing);
    lj.register_signal_consumer(&working);
    // Five values from the working input show that polling went on, which gives the count of 0 for
    // the failing one its meaning.
    for (int tries = 0; tries < 1000 && working.count() < 5; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    measurement.stop();
    EXPECT_GE(working.count(), 5u);
    EXPECT_EQ(working.last(), 0.25);
    EXPECT_EQ(failing.count(), 0u);
}

} // namespace
