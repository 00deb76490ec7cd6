/*
 * Types, clicks and drags in a hex editor and checks the bytes of its page, the cursor and the
 * selection. The fixture shows a page at the top of the 32-bit address space, where an address one
 * past the end would wrap to 0. HexLayout supplies the columns for aiming the mouse and for
 * reading back which cells are highlighted.
 */
#include "widgets/hex_edit.h"

#include "base/memory_image.h"
#include "support/gui.h"

#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr uint32_t top_page = 0xFFFFFF00;

struct HexEdit : testing::Test {
    HexEdit()
    {
        edit.set_page(page);
        edit.resize(edit.sizeHint());
        edit.show();
    }

    void press(Qt::Key key, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(&edit, key);
    }

    void mouse(QEvent::Type type, int line, int column)
    {
        // A move has no button that caused it; the left one is merely reported as held.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, edit.cell_rect(line, column).center(), button, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(edit.viewport(), &event);
    }

    /// The columns of a line that have the highlight colour behind them.
    std::vector<int> highlighted_columns(int line)
    {
        const QImage image = edit.viewport()->grab().toImage();
        std::vector<int> columns;
        for (int column = 0; column < layout.line_length(); ++column) {
            // Samples the corner of the cell, where the character is unlikely to cover the
            // background.
            if (image.pixelColor(edit.cell_rect(line, column).topLeft()) == edit.palette().color(QPalette::Highlight))
                columns.push_back(column);
        }
        return columns;
    }

    std::shared_ptr<MemoryPage> page = std::make_shared<MemoryBufferPage>(top_page, 256);
    HexLayout layout;
    QHexEdit edit;
};

TEST_F(HexEdit, TypingOverwritesDigitsAndCharacters)
{
    // The x is no hex digit and is skipped, so 7 and A fill the first byte. After Tab, Z goes in
    // as a character, 0x5a.
    QTest::keyClicks(&edit, "7xA");
    press(Qt::Key_Tab);
    QTest::keyClicks(&edit, "Z");
    EXPECT_EQ(edit.property("data").toByteArray().left(3).toHex(), "7a5a00");
    EXPECT_EQ(edit.cursor_address(), top_page + 2);
}

TEST_F(HexEdit, CursorStopsAtBothEndsOfThePage)
{
    press(Qt::Key_Up);
    EXPECT_EQ(edit.cursor_address(), top_page);
    press(Qt::Key_PageDown, 3);
    EXPECT_EQ(edit.cursor_address(), 0xFFFFFFFF);
    // The cursor cannot leave the last byte: 1 and 2 make 0x12, then 3 replaces the upper digit
    // and gives 0x32.
    QTest::keyClicks(&edit, "123");
    EXPECT_EQ(page->read_value(0xFFFFFFFF), 0x32u);

    edit.set_page(std::make_shared<MemoryBufferPage>(0, 100));
    // 100 bytes at 16 per line fill six lines and part of a seventh.
    EXPECT_EQ(edit.line_count(), 7);
    press(Qt::Key_PageUp);
    EXPECT_EQ(edit.cursor_address(), 0u);
}

TEST_F(HexEdit, InputWithoutBytesDoesNothing)
{
    // Having no page and having a page of length 0 must behave alike.
    for (const auto& other : {std::shared_ptr<MemoryBufferPage>(), std::make_shared<MemoryBufferPage>(0, 0)}) {
        edit.set_page(other);
        QTest::keyClicks(&edit, "7A");
        press(Qt::Key_Down);
        mouse(QEvent::MouseMove, 0, 20);
        edit.setProperty("data", QByteArray("x"));
        edit.grab();
        EXPECT_EQ(edit.cursor_address(), 0u);
        EXPECT_FALSE(edit.selection());
    }
    EXPECT_EQ(page->contents(), QByteArray(256, 0));
}

TEST_F(HexEdit, WideWordsAreEditedDigitByDigit)
{
    page->word_size = 2;
    page->byte_order = MemoryPage::ByteOrder::least_significant_first;
    // Set again after the word size and byte order have changed.
    edit.set_page(page);
    // The first four digits make the word 0x1234, stored as 34 12. The 5 becomes the top digit of
    // the next word, 0x5000, stored as 00 50.
    QTest::keyClicks(&edit, "12345");
    EXPECT_EQ(page->contents().left(4).toHex(), "34120050");
}

TEST_F(HexEdit, DraggingSelectsBytesOnBothSides)
{
    QByteArray every_byte;
    for (int byte = 0; byte < 256; ++byte)
        every_byte += static_cast<char>(byte);
    edit.set_data(every_byte);

    mouse(QEvent::MouseButtonPress, 2, layout.digit_column(14));
    mouse(QEvent::MouseMove, 3, layout.digit_column(7));
    test_support::screenshot(edit, "hex_edit");
    EXPECT_EQ(edit.selection(), (QHexEdit::Selection{top_page + 0x2e, top_page + 0x37}));
    // Bytes 14 and 15 cover digit columns 52 to 56, including the gap between them, and character
    // columns 72 and 73.
    EXPECT_EQ(highlighted_columns(2), (std::vector{52, 53, 54, 55, 56, 72, 73}));

    // The character belongs to the byte where the drag began, so coming back to it on the other
    // side ends the selection.
    mouse(QEvent::MouseMove, 2, layout.character_column() + 14);
    EXPECT_FALSE(edit.selection());
}

TEST_F(HexEdit, ScrollsThroughAPageOfFourGigabytes)
{
    edit.set_page(std::make_shared<MemoryImage>(0, 0xFFFFFFFF));
    edit.selection_set(0xF0000001, 0xF0000001);
    edit.selection_ensure_visible();
    EXPECT_EQ(highlighted_columns(0x0F000000), (std::vector{13, 14, 59}));
}

TEST(HexLayout, LineShowsAddressWordsAndCharacters)
{
    MemoryBufferPage page(0xFFFFFFFC, 4);
    page.copy("A\n\xe4~");
    // The newline has no visible form and shows as a dot. Cells past the end of the page read 00
    // on the left and stay blank on the right.
    EXPECT_EQ(HexLayout().line_text(page, page.start_address()),
              "fffffffc  41 0a e4 7e " + QString("00 ").repeated(12) + "A.ä~" + QString(12, ' '));
}

} // namespace
