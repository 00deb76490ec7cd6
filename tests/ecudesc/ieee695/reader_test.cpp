#include "ecudesc/ieee695/reader.h"
#include "support/files.h"

#include <gtest/gtest.h>

namespace {

/// The symbols as "name=hex" with blanks between them, or "refused".
QString symbols_of(const QByteArray& bytes)
{
    const test_support::TempDir dir;
    Ieee695Reader reader(dir.write("a.695", bytes).toStdString());
    if (reader.read() != 0)
        return "refused";
    QStringList symbols;
    for (const Ieee695Variable& symbol : reader.symbols())
        symbols << QString("%1=%2").arg(symbol.name.c_str()).arg(symbol.value, 0, 16);
    return symbols.join(' ');
}

/// Every kind of record; the local name "b" comes before the external ones, "speed" and the unassigned "none".
const QByteArray whole_module = QByteArray::fromHex(
    "E0 02 3638 01 6D   EC 08 04 CD   E6 01 C1D3 01 74   E7 01 02 80   E5 01   ED 02 E1E1   F8 01 00 01 6D 05 C1"
    "F0 20 01 62   F2 82 0100 CE 20 03   F1 CE 20 00 08   E2 CE 20 84 80000000   F9 04"
    "E8 20 05 7370656564   E2 C9 20 82 1234   E8 C9 21 04 6E6F6E65   E1");

} // namespace

TEST(Ieee695, HandsOutTheNamedAndAssignedSymbolsOfAWholeModuleOnly)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(symbols_of(whole_module), "speed=1234 b=80000000");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    testing::internal::CaptureStdout();
    test_support::for_each_cut(whole_module, [](const QByteArray& cut) { EXPECT_EQ(symbols_of(cut), "refused"); });
    test_support::for_each_mutation(whole_module, 500, symbols_of);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Ieee695Reader("/missing.695").read(), -1);
}

TEST(Ieee695, EvaluatesExpressionsAndWithholdsWhatItCannotKnow)
{
    const std::pair<QByteArray, const char*> cases[] = {
        {"05 03 A6", "a=2"},
        {"02 07 A9", "a=7"},
        {"02 07 AC", "a=1"},
        {"BE 06 A3 A2 04 AB BF", "a=2"},
        {"00 A4", "a=ffffffff"},
        {"D2 01 10 A5", ""}, // a section's base plus an offset
        {"01 02 03 B3", ""}, // EXT
        {"", ""},
        {"05 00 A7", "refused"},
        {"05 A5", "refused"},
        {QByteArray("01").repeated(101), "refused"},
        {"01 F0 82 9C3F 01 78", "a=1"},     // NN with the highest index
        {"01 F0 82 9C40 01 78", "refused"}, // and with the next one
    };
    for (const auto& [expression, symbols] : cases)
        EXPECT_EQ(symbols_of(QByteArray::fromHex("E8 03 01 61 E2 C9 03" + expression + "E1")), symbols)
            << expression.data();
}
