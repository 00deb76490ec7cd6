#include "base/byte_order.h"
#include "base/flash_container.h"
#include "base/memory_image.h"
#include "base/symbol_map.h"
#include "support/files.h"

#include <gtest/gtest.h>

namespace {

QByteArray begin_record(uint32_t address, uint32_t length)
{
    QByteArray record = QByteArray("BEG ").leftJustified(512, '\0');
    store_be<uint32_t>(record.data() + 12, address);
    store_be<uint32_t>(record.data() + 20, length);
    return record;
}

QByteArray data_record(const QByteArray& bytes, int claimed_count)
{
    QByteArray record = ("DATA.." + bytes).leftJustified(512, '\0');
    store_be<uint16_t>(record.data() + 4, claimed_count);
    return record;
}

} // namespace

TEST(MemoryPage, ReadsWholeRangesAndWritesWhatFitsAlsoAtTheTopOfMemory)
{
    for (const uint32_t start : {0x1000u, 0xfffffff8u}) {
        MemoryBufferPage page(start, 8);
        page.fill('.');
        std::array<uint8_t, 4> bytes{'a', 'b', 'c', 'd'};
        EXPECT_EQ(page.read(start + 6, bytes), -1);
        EXPECT_EQ(page.write(start + 6, bytes), 0);
        EXPECT_EQ(page.write(start - 2, bytes), 0);
        EXPECT_EQ(page.write(start - 4, bytes), -1);
        EXPECT_EQ(page.contents(), "cd....ab");

        page.word_size = 2;
        EXPECT_EQ(page.read_value(start + 6), 0x6162u);
        page.byte_order = MemoryPage::ByteOrder::least_significant_first;
        EXPECT_EQ(page.write_value(start + 2, 0x7879), 0);
        EXPECT_EQ(page.write_value(start + 8, 0), -1);
        EXPECT_EQ(page.contents(), "cdyx..ab");
    }
}

TEST(MemoryPage, ZeroesAPageThatWasWrittenAndRefillsIt)
{
    MemoryBufferPage page(0x100, 4);
    page.fill(0);
    EXPECT_EQ(page.contents(), QByteArray(4, '\0'));
    EXPECT_EQ(page.write(0x101, std::array<uint8_t, 1>{'x'}), 0);
    page.fill(0);
    EXPECT_EQ(page.contents(), QByteArray(4, '\0'));
    page.fill('-');
    page.fill(0);
    EXPECT_EQ(page.contents(), QByteArray(4, '\0'));
}

TEST(FlashContainer, FillsAdjoiningPagesAndStopsAtADamagedRecord)
{
    MemoryImage image(0, 0xffffffff);
    const auto bottom = image.add_page("RAM", MemorySegmentType::ram, 0, 4);
    const auto low = image.add_page("Low", MemorySegmentType::flash, 0xfffffff8, 4);
    const auto high = image.add_page("High", MemorySegmentType::flash, 0xfffffffc, 4);
    EXPECT_EQ(image.find_page(0xffffffff), high);
    EXPECT_EQ(image.find_page_by_name("LOW"), nullptr);
    image.fill('.');

    const test_support::TempDir dir;
    const QByteArray start = begin_record(0xfffffffa, 6) + data_record("abc", 3);
    FlashContainerInfo info;
    EXPECT_EQ(flash_container_read(dir.write("bad.FCT", start + data_record("X", 507)), &image, &info), -3);
    EXPECT_EQ(low->contents() + high->contents(), "..abc...");

    EXPECT_EQ(flash_container_read(dir.write("good.FCT", start + data_record("defgh", 5)), &image, &info), 0);
    EXPECT_EQ(low->contents() + high->contents() + bottom->contents(), "..abcdef....");
    EXPECT_EQ(info.start_address, 0xfffffffa);
    EXPECT_EQ(info.length, 6u);
    EXPECT_EQ(flash_container_read(dir.filePath("missing"), &image, nullptr), -2);
}

TEST(SymbolMap, KeepsRepeatedNamesAndFindsTheFirst)
{
    ZelSymbolMap map;
    map.insert("speed", 1);
    EXPECT_EQ(map.insert("speed", 2)->address, 1u);
    EXPECT_EQ(map.entries().size(), 2u);
    EXPECT_EQ(map.find("Speed"), nullptr);
}
