/*
 * Exercises the transport functions of the script language on complete interfaces. script() builds
 * a program that opens a channel, sends patterned messages and prints one line for each message
 * received; the tests wait for these lines and compare them. Besides plain transfer they cover
 * answers from within a hook, a second measurement on the same rig, and refused calls. One test
 * also gives the recorded frames to scapy, so that two equal mistakes in sender and receiver
 * cannot hide each other.
 */
#include "support/can_rig.h"
#include "support/gui.h"
#include "support/programs.h"

using test_support::CanRig;
using testing::ElementsAre;

namespace {

/// Opens a channel and reports each message with the number of bytes that differ from those that `send` sends.
QByteArray script(const char* open_arguments, const char* on_start, const char* on_message = "")
{
    // Each byte depends on its position and on the message length, so shifted or mixed-up data is
    // counted as wrong. A handle other than the opened one changes the same number. Only %1 to %3
    // are replaced here; %d stays for the script's printf.
    return QString(R"(
        variables { int handle; byte buffer[4096]; }
        void send(int length) {
            int i;
            for (i = 0; i < length; i++) buffer[i] = (i * 7 + length) & 255;
            if (canTpSend(handle, buffer, length) != 0) printf("> refused %d\n", length);
        }
        on start { handle = canTpOpen(%1); %2 }
        on CanTpMessage {
            int i;
            int wrong = 0;
            for (i = 0; i < this.length; i++) { if ((this.data[i] & 255) != ((i * 7 + this.length) & 255)) wrong++; }
            printf("> %d bytes, %d wrong\n", this.length, wrong + this.handle - handle);
            %3
        })")
        .arg(open_arguments, on_start, on_message)
        .toUtf8();
}

std::vector<std::string> wait_for_lines(CanRig& rig, const ZelCanIf& interface, std::size_t count)
{
    // An error in the log ends the wait early, so a failure shows its reason instead of a plain
    // timeout.
    test_support::wait_until(
        [&] { return rig.printed(interface).size() >= count || !rig.host.log(ZelLogLevel::error).isEmpty(); });
    EXPECT_EQ(rig.host.log(ZelLogLevel::error).toStdString(), "");
    return rig.printed(interface);
}

TEST(ScriptTransport, IsoMessagesCrossTheBusAndAnIndependentReaderAgrees)
{
    CanRig rig;
    rig.add({.script = script(R"("ISO", 0x7e0, 0x7e8)", "send(1); send(7); send(8); send(100); send(4095);")});
    // Uses another name for the same protocol and swaps the identifiers, as the receiving end
    // must.
    ZelCanIf& receiver = rig.add({.script = script(R"("ISO-15765", 0x7e8, 0x7e0)", "")});
    const auto& seen = rig.record(receiver);
    ASSERT_TRUE(rig.start());
    EXPECT_THAT(wait_for_lines(rig, receiver, 5),
                ElementsAre("1 bytes, 0 wrong", "7 bytes, 0 wrong", "8 bytes, 0 wrong", "100 bytes, 0 wrong",
                            "4095 bytes, 0 wrong"));
    rig.stop();

    QStringList frames;
    // Writes each frame as a decimal identifier, a colon and hex bytes, which is the form the
    // Python program splits again.
    for (const CanFrame& frame : seen.frames())
        frames.append(QString::number(frame.id) + ':' + QString::fromStdString(frame.data_text()));
    EXPECT_EQ(test_support::run_python(R"(
import sys
from scapy.layers.can import CAN
from scapy.contrib.isotp import ISOTPMessageBuilder
builder = ISOTPMessageBuilder(use_ext_address=False)
for frame in sys.argv[1:]:
    identifier, data = frame.split(':')
    builder.feed(CAN(identifier=int(identifier), data=bytes.fromhex(data)))
for message in builder:
    n = len(message.data)
    print(n, message.data == bytes((i * 7 + n) & 255 for i in range(n)), end=';')
)",
                                       frames),
              "1 True;7 True;8 True;100 True;4095 True;");
}

// The answerer returns the bytes unchanged, and since the length is the same, the pattern check
// also holds for the reply.
TEST(ScriptTransport, AHookAnswersARequestInEveryMeasurement)
{
    const struct {
        const char* asker;
        const char* answerer;
        const char* request;
        const char* received;
    } cases[] = {
        {R"("J1939", 0x98ef2080, 0x98ef8020)", R"("J1939", 0x98ef8020, 0x98ef2080)", "send(1785);", "1785 bytes"},
        {R"("J1939", 0x98feca80, 0x98feca20)", R"("J1939", 0x98feca20, 0x98feca80)", "send(9);", "9 bytes"},
        {R"("VWTP-2.0", 0x200, 0x201)", R"("VWTP-2.0", 0x201, 0x200)", "send(120);", "120 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asker);
        CanRig rig;
        ZelCanIf& asker = rig.add({.script = script(c.asker, c.request, "canTpClose(this.handle);")});
        rig.add({.script = script(c.answerer, "", "canTpSend(handle, this.data, this.length);")});
        // Only the asker closes its channel, so the second run also shows that a channel left open
        // does not hinder the next start.
        for (int run = 0; run < 2; ++run) {
            // Each run expects exactly one line, so those of the run before have to go.
            rig.host.clear_log();
            ASSERT_TRUE(rig.start());
            EXPECT_THAT(wait_for_lines(rig, asker, 1), ElementsAre(std::string(c.received) + ", 0 wrong"));
            rig.stop();
        }
    }
}

TEST(ScriptTransport, RefusalsAnswerMinusOneAndFailuresAreLogged)
{
    CanRig rig;
    // The four opens fail for an unknown name, a known but unsupported protocol, an identifier
    // beyond 11 bits and a standard identifier under J1939. The sends fail for a length beyond the
    // array, a negative one and an unknown handle. The last send returns 0 because it is accepted,
    // not delivered: ten bytes need flow control, which nobody gives.
    ZelCanIf& interface = rig.add({.script = R"(
        variables { byte data[10]; }
        on start {
            int handle;
            printf("> %d %d %d %d\n", canTpOpen("ISOTP", 1, 2), canTpOpen("IVLAN", 1, 2), canTpOpen("ISO", 0x800, 2),
                   canTpOpen("J1939", 1, 2));
            handle = canTpOpen("ISO", 1, 2);
            printf("> %d %d %d %d\n", canTpSend(handle, data, 11), canTpSend(handle, data, -1),
                   canTpSend(handle + 1, data, 1), canTpClose(handle + 1));
            printf("> %d\n", canTpSend(handle, data, 10));
        })"});
    // An interface that only receives can open a channel, but its send is refused.
    ZelCanIf& listener = rig.add({.type = "CAN-RX", .script = script(R"("ISO", 5, 6)", "send(3);")});
    ASSERT_TRUE(rig.start());
    EXPECT_TRUE(test_support::wait_until([&] { return rig.host.logged("Timeout while waiting for flow control."); }));
    rig.stop();
    EXPECT_THAT(rig.printed(interface), ElementsAre("-1 -1 -1 -1", "-1 -1 -1 -1", "0"));
    EXPECT_THAT(rig.printed(listener), ElementsAre("refused 3"));
    EXPECT_TRUE(rig.host.logged("There is no transport protocol 'ISOTP'."));
    EXPECT_TRUE(rig.host.logged("The transport protocol 'IVLAN' is not supported."));
}

} // namespace
