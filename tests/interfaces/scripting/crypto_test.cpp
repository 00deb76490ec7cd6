#include "interfaces/scripting/diag_seed_key_handler.h"
#include "support/programs.h"
#include "support/script_test.h"

#include <QDir>
#include <QScopeGuard>

using testing::ElementsAre;

namespace {

// A 1024-bit key made for these tests; its public exponent is 0x10001.
const QByteArray modulus =
    "C46B14157093BF28A437D6202B6A529626AA0325668AE6E128FE68306C0791F8866D8C922E093F382397A44F5D93EF3E221B"
    "5D4085C1C06B9CE1A26ED0773308FBC1D34DD78A47E98608E100A2F0E5A1785C5AB1794CB1819EF405E5A9255E56BC3944FA"
    "D14038652945B3D4E4365D28E7C4BC03C29095AA2A9B67012951DE1D";
const QByteArray private_exponent =
    "1cbc5dafd54c8846f5df85602779e2a33cfcda80fa43900b98e7bf6e761f95677aa344518e92a3c11ed3eca1ffdac8c19a53"
    "ce8cc604d695e7d9caddd379dce94d917eac17a6c9dc73e0c30272c7f038aefd4db4561dcf47d507b26e5513cd9eedf940dd"
    "ad7af3e7da1efe452076e03390bf6ffd78b1b2283a0ccc4748eed4b1";

class Crypto : public test_support::ScriptTest {
protected:
    /// Runs statements that may use two blocks, of which `in` holds 1, 2, 3 ... and `out` 0xee bytes.
    std::vector<std::string> run(QByteArray statements)
    {
        statements.replace("$N", '"' + modulus + '"').replace("$D", '"' + private_exponent + '"');
        const QByteArray head = R"(
            variables {
                byte in[128]; byte out[128]; byte small[4]; int i;
                void show(int result, int count) {
                    int k;
                    printf("%d ", result);
                    for (k = 0; k < count; k++) printf("%02x", out[k]);
                    printf("\n");
                }
            }
            init { for (i = 0; i < 128; i++) { in[i] = i + 1; out[i] = 0xee; } }
        )";
        host.clear_log();
        EXPECT_EQ(compile(interface, head + "on start {" + statements + "}"), 0) << host.log().toStdString();
        start_by_hand(interface);
        return printed(interface);
    }

    static std::string python_pow(int input_size, const QByteArray& exponent, const QByteArray& n)
    {
        const QString script = "m = int.from_bytes(bytes(range(1, %1 + 1)), 'big')\n"
                               "print('0', pow(m, 0x%2, 0x%3).to_bytes(128, 'big').hex(), end='')";
        return test_support::run_python(script.arg(input_size).arg(QString(exponent), QString(n))).toStdString();
    }

    static QByteArray library(const QString& name) { return test_support::beside_programs(name + ".so").toUtf8(); }

    test_support::FakeInterface interface {
        host
    };
};

TEST_F(Crypto, RsaEqualsPythonsModularPower)
{
    EXPECT_THAT(run(R"(
                    show(rsaCalc($N, "10001", in, out, 128), 128);
                    show(rsaDecrypt($N, $D, out, out, 128), 128);
                    show(rsaEncrypt($N, "10001", in, out, 128), 128);
                    show(rsaCalc("fff1", "3", in, out, 128), 128);
                    show(rsaCalc("1", "3", in, out, 128), 128);
                )"),
                ElementsAre(python_pow(128, "10001", modulus), python_pow(128, "1", modulus),
                            python_pow(116, "10001", modulus), python_pow(128, "3", "fff1"),
                            python_pow(128, "3", "1")));
}

TEST_F(Crypto, RsaRefusesBadKeysAndBuffersAndTouchesNothing)
{
    const struct {
        QByteArray arguments;
        const char* shown;
    } cases[] = {
        {R"($N, "3", in, out, 64)", "-1 ee"},
        {R"($N, "3", small, out, 128)", "-1 ee"},
        {R"($N, "3", in, small, 128)", "-1 ee"},
        {R"("0", "3", in, out, 128)", "-2 ee"},
        {R"("-5", "3", in, out, 128)", "-2 ee"},
        {R"("12g4", "3", in, out, 128)", "-2 ee"},
        {R"($N, "-1", in, out, 128)", "-2 ee"},
        {R"($N, "", in, out, 128)", "-2 ee"},
        {"\"1" + modulus + R"(", "3", in, out, 128)", "-2 ee"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.toStdString());
        EXPECT_THAT(run("show(rsaCalc(" + c.arguments + "), 1);"), ElementsAre(c.shown));
    }
    EXPECT_THAT(run(R"(show(rsaEncrypt($N, "3", 1234, out, 128), 1);)"), ElementsAre("-1 ee"));
}

TEST_F(Crypto, ALibraryInTheWorkingDirectoryGivesKeysThatTheLogHides)
{
    const auto restore = qScopeGuard([former = QDir::currentPath()] { QDir::setCurrent(former); });
    QDir::setCurrent(test_support::beside_programs("."));
    EXPECT_THAT(run(R"(
                    show(seedkeyLoadDll("seed_key_xor.so"), 0);
                    show(seedkeyComputeKey(in, 3, out, 2), 4);
                    show(seedkeyComputeKey(in, 3, out, 128), 4);
                    show(seedkeyComputeKey(small, 5, out, 128), 0);
                    show(seedkeyComputeKey(in, 3, out, -1), 0);
                )"),
                ElementsAre("Loading Seed&Key DLL 'seed_key_xor.so' ...", "0 ", //
                            "Seed: 01 02 03", "Key:  ** **", "Result: 1", "2 5b58eeee", "Seed: 01 02 03",
                            "Key:  ** ** **", "Result: 1", "3 5b5859ee", "-1 ", "-1 "));
    interface.stop();
    EXPECT_EQ(interface.script_host().seed_key_handler(), nullptr);
}

TEST_F(Crypto, ALibraryThatFailsToLoadStillReplacesTheOneBefore)
{
    const struct {
        QByteArray file;
        const char* results;
        const char* complaint;
    } cases[] = {
        {folder.filePath("none.so").toUtf8(), "-1 -1", "- FILE NOT FOUND."},
        {folder.write("text.so", "text").toUtf8(), "-2 0", "Diag: Unable to load DLL '"},
        {library("seed_key_empty"), "-2 0", "Diag: Unable to resolve function 'ASAP1A_CCP_ComputeKeyFromSeed'"},
    };
    for (const auto& c : cases) {
        const auto lines = run("seedkeyLoadDll(\"" + library("seed_key_xor") + "\"); i = seedkeyLoadDll(\"" + c.file +
                               R"("); printf("%d %d\n", i, seedkeyComputeKey(in, 4, out, 4));)");
        EXPECT_EQ(lines.back(), c.results);
        EXPECT_TRUE(host.logged(c.complaint)) << c.complaint;
    }
}

TEST_F(Crypto, TheSelfTestShowsItsKeys)
{
    DiagSeedKeyHandler(&interface, library("seed_key_xor")).self_test();
    const auto lines = printed(interface);
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_THAT(
        std::vector(lines.begin(), lines.begin() + 6),
        ElementsAre("Test Seed&Key", "Seed: 78 56 34 12", "Key:  22 0c 6e 48", "Result: 1", "Seed: 78", "Key:  22"));
}

} // namespace
