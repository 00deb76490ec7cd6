/*
 * Times the editor widget on a file of 200,000 lines, from opening to the finished paint, for
 * pairs of keys and for repainting the window. All benchmarks share one file, which is written at
 * the first request. Painting is part of the result, so events are processed after each step that
 * only schedules it.
 */
#include "editor/view/editor_io.h"
#include "support/files.h"

#include <QCoreApplication>
#include <QTest>
#include <benchmark/benchmark.h>

namespace {

constexpr int line_count = 200'000;

const QString& long_file()
{
    // Created at the first call and kept until the program ends. The folder is declared first
    // because the path needs it.
    static const test_support::TempDir folder;
    static const QString path = folder.write(
        "long.c",
        QByteArray("\tif (count > limit) return printf(\"%d\\n\", count); // a remark\n").repeated(line_count));
    return path;
}

void open_and_paint(TvaEditorIO& editor)
{
    editor.resize(1600, 1000);
    editor.set_display_line_numbers(true);
    editor.load_text(long_file());
    editor.show();
    // show() only schedules the painting; without this the time would stop before it.
    QCoreApplication::processEvents();
}

void open_long_file(benchmark::State& state)
{
    // Writes the file ahead of the loop, or the first iteration would pay for it.
    long_file();
    for (auto _ : state) {
        // The editor lives inside the loop, so its construction and destruction count too.
        TvaEditorIO editor;
        open_and_paint(editor);
    }
}
BENCHMARK(open_long_file)->Unit(benchmark::kMillisecond);

/// Each round is a key and the one that takes it back, both painted.
void two_keys(benchmark::State& state, Qt::Key first, Qt::Key second)
{
    TvaEditorIO editor;
    open_and_paint(editor);
    editor.jump_to_line(line_count / 2);
    for (auto _ : state) {
        for (const Qt::Key key : {first, second}) {
            QTest::keyClick(&editor, key);
            // Each key gets its own paint; otherwise Qt could merge the two updates into one. The
            // second key restores the text, so every round starts alike.
            QCoreApplication::processEvents();
        }
    }
}
BENCHMARK_CAPTURE(two_keys, typing, Qt::Key_X, Qt::Key_Backspace)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(two_keys, splitting, Qt::Key_Return, Qt::Key_Backspace)->Unit(benchmark::kMillisecond);

void paint_whole_window(benchmark::State& state)
{
    TvaEditorIO editor;
    open_and_paint(editor);
    for (auto _ : state)
        editor.repaint();
}
BENCHMARK(paint_whole_window)->Unit(benchmark::kMillisecond);

} // namespace
