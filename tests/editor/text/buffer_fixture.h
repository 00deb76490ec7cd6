/*
 * Gives the text tests a buffer that loads and saves real files in a temporary folder and draws on
 * a grid held in memory. The buffer reports to the grid through the TextDisplay calls, and a test
 * reads back cells, cursor and last message from there.
 */
#pragma once

#include "editor/text/text_buffer.h"
#include "support/files.h"

#include <gtest/gtest.h>

/// A small grid that keeps its characters, and its styles as one hexadecimal digit a cell.
class FakeGrid : public TextDisplay {
public:
    static constexpr int width = 50;
    static constexpr int height = 10;

    struct Row {
        // Starts as question marks, so that a cell left unpainted shows up in a comparison.
        std::string text = std::string(width, '?');
        std::string styles = std::string(width, '?');
        int number = -1;
        bool bookmark = false;
        bool shaded = false;
        DiffColour colour = DiffColour::none;

        bool operator==(const Row&) const = default;
    };

    int columns() const override { return width; }
    int rows() const override { return height; }
    bool display_tabs() const override { return true; }
    // The at calls throw for a cell outside the grid, so a wrong position cannot pass unnoticed.
    // The row keeps the shading of the last cell painted in it.
    void put_cell(int column, int row, char character, CellStyle style, bool shaded) override
    {
        grid.at(row).text.at(column) = character;
        grid.at(row).styles.at(column) = "0123456789ab"[int(style)];
        grid.at(row).shaded = shaded;
    }
    void set_row_line_number(int row, int number) override { grid.at(row).number = number; }
    void set_row_bookmark(int row, bool bookmark) override { grid.at(row).bookmark = bookmark; }
    void set_row_diff_colour(int row, DiffColour colour) override { grid.at(row).colour = colour; }
    void message(TextMessage code, const QString&) override { last_message = code; }
    void message_clear() override {}
    void cursor_moved(int column, int row) override { cursor = {column, row}; }
    void set_insert_mode(bool) override {}

    std::array<Row, height> grid;
    TextPosition cursor;
    // Empty until the first message, and message_clear leaves it as it is.
    std::optional<TextMessage> last_message;
};

inline void PrintTo(const TextPosition& position, std::ostream* stream)
{
    *stream << "column " << position.column << " of line " << position.line;
}

/// A buffer on a fake grid. Remember that the first line of a file is line 2.
class BufferTest : public testing::Test {
protected:
    BufferTest() { buffer.attach_display(&display); }
    // Goes back to insert mode so that a test ending in overwrite mode does not affect a later
    // one.
    ~BufferTest() override { buffer.insert_mode(InsertModeOp::insert); }

    QString open(const std::string& bytes, const QString& name = "text.c")
    {
        const QString path = folder.write(name, QByteArray::fromStdString(bytes));
        buffer.insert_mode(InsertModeOp::insert);
        EXPECT_EQ(buffer.load(path), 0);
        return path;
    }

    void go(TextPosition position)
    {
        // The line is set first, so the column applies to the new line.
        buffer.cursor_line(position.line);
        buffer.cursor_column(position.column);
    }

    void type(std::string_view text)
    {
        for (const char& c : text) {
            buffer.insert_at_cursor({&c, 1});
            buffer.move_cursor(Direction::right, 1);
        }
    }

    /// The lines as they are stored.
    std::string text() const
    {
        std::string all;
        for (int line = 2; line <= buffer.line_count(); ++line)
            all.append(buffer.line_text(line)).append("\n");
        return all;
    }

    std::string saved()
    {
        EXPECT_EQ(buffer.save(), 0);
        return test_support::read_file(buffer.path()).toStdString();
    }

    // Each line holds its own line number, starting with 2, so a moved line can be told by its
    // text.
    static std::string numbered_lines(int count)
    {
        std::string all;
        for (int line = 2; line < count + 2; ++line)
            all += std::to_string(line) + '\n';
        return all;
    }

    // Members are destroyed in reverse order, so the buffer goes before the display it is attached
    // to and the folder its file is in.
    test_support::TempDir folder;
    FakeGrid display;
    TvaTextBuffer buffer;
};
