/*
 * Times the text buffer on a C file of 200,000 lines: loading, editing in the middle, appending,
 * searching and saving. Each benchmark loads its own copy of the file into a buffer, then repeats
 * one operation followed by a draw onto a display that discards everything. What is measured is
 * thus the buffer's work, including the redraw that a user would wait for, but no painting.
 */
#include "editor/text/text_buffer.h"
#include "support/files.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int line_count = 200'000;

/// A full-screen grid that keeps nothing.
struct BlindGrid final : TextDisplay {
    // A grid of 200 by 60 makes the buffer work out up to 12,000 cells for a full draw.
    int columns() const override { return 200; }
    int rows() const override { return 60; }
    bool display_tabs() const override { return true; }
    void put_cell(int, int, char, CellStyle, bool) override {}
    void set_row_line_number(int, int) override {}
    void set_row_bookmark(int, bool) override {}
    void set_row_diff_colour(int, DiffColour) override {}
    void message(TextMessage, const QString&) override {}
    void message_clear() override {}
    void cursor_moved(int, int) override {}
    void set_insert_mode(bool) override {}
};

/// A long C file, loaded and drawn with the cursor in its middle.
struct LongFile {
    LongFile()
    {
        QByteArray code;
        for (int i = 0; i < line_count; ++i)
            code += "\tif (count > " + QByteArray::number(i) + ") return printf(\"%d\\n\", count); // a remark\n";
        buffer.attach_display(&grid);
        buffer.load(folder.write("long.c", code));
        buffer.cursor_line(line_count / 2);
        buffer.draw();
    }

    // Members are destroyed in reverse, so the buffer goes before the display it is attached to
    // and the folder its file is in.
    test_support::TempDir folder;
    BlindGrid grid;
    TvaTextBuffer buffer;
};

/// Every iteration runs the operation and fills the grid.
void on_long_file(benchmark::State& state, void (*operation)(TvaTextBuffer&))
{
    // Built outside the loop and so not timed. Edits last from one iteration to the next but do
    // not reach another benchmark.
    LongFile file;
    for (auto _ : state) {
        operation(file.buffer);
        file.buffer.draw();
    }
}

void open_file(TvaTextBuffer& buffer)
{
    // Passes a copy of the path, so load() does not depend on a string that the buffer may replace
    // while loading.
    buffer.load(QString(buffer.path()));
}

void open_at_end(TvaTextBuffer& buffer)
{
    // Compared with open_file() alone, this adds the cost of showing the end, where the
    // highlighting depends on all the text before it.
    open_file(buffer);
    buffer.cursor_line(line_count);
}

/// Changes the highlighting of the whole rest of the file.
void open_comment_and_undo(TvaTextBuffer& buffer)
{
    if (!buffer.undo())
        buffer.insert_at_cursor("/*");
}

void split_and_undo(TvaTextBuffer& buffer)
{
    if (!buffer.undo())
        buffer.split_line();
}

void append_line(TvaTextBuffer& buffer)
{
    // Nothing is undone here, so the file grows by a line per iteration and the last line is
    // looked up anew.
    buffer.cursor_line(buffer.line_count());
    buffer.insert_lines(1, "output");
}

void search_in_vain(TvaTextBuffer& buffer)
{
    // Goes back to the top so that each search has the whole file before it; "missing" occurs
    // nowhere in the text.
    buffer.cursor_line(1);
    buffer.search(SEARCH_IGNORE_CASE, "missing");
}

void save_file(TvaTextBuffer& buffer)
{
    buffer.save();
}

BENCHMARK_CAPTURE(on_long_file, open, open_file)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(on_long_file, open_at_end, open_at_end)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(on_long_file, keystroke, open_comment_and_undo)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(on_long_file, new_line, split_and_undo)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(on_long_file, append, append_line)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(on_long_file, search, search_in_vain)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(on_long_file, save, save_file)->Unit(benchmark::kMillisecond);

} // namespace
