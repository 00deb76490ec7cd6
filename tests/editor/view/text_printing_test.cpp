#include "editor/view/print_dialog.h"
#include "editor_fixture.h"
#include "support/programs.h"

#include <QPrinter>

namespace {

class Printing : public EditorTest {
protected:
    /// The text of each page.
    QStringList print(const QByteArray& content)
    {
        const QString pdf = folder.filePath("text.pdf");
        prompts.on_printer = [&](QPrinter& printer) { printer.setOutputFileName(pdf); };
        open(content);
        editor->print_to_printer();
        QStringList pages = QString(test_support::run_program("pdftotext", {"-layout", pdf, "-"}).output).split('\f');
        pages.removeLast();
        return pages;
    }

    /// Whether the page ends with "File: " and the path, as far as the page is wide. The text extractor gives
    /// letter pairs that the font joins as one sign, which a compatibility normalization splits again.
    static bool footer_shows_path(const QString& page, const QString& path)
    {
        const QStringList lines = page.normalized(QString::NormalizationForm_KC).trimmed().split('\n');
        const QString footer = lines.last().trimmed();
        return footer.size() > 16 && ("File: " + path).startsWith(footer);
    }

    static QByteArray statements(int count)
    {
        QByteArray code;
        for (int line = 1; line <= count; ++line)
            code += "\tint v" + QByteArray::number(line) + "; // remark\n";
        return code;
    }
};

TEST_F(Printing, EveryLineOnceAndNoEmptyPage)
{
    const QStringList pages = print(statements(149));
    ASSERT_GT(pages.size(), 1);
    for (int line = 1; line <= 149; ++line)
        EXPECT_EQ(pages.join(' ').simplified().count(QString(" %1 int v%1; // remark").arg(line)), 1) << line;
    for (int page = 0; page < pages.size(); ++page) {
        EXPECT_TRUE(pages[page].contains(QString("Page %1").arg(page + 1)));
        EXPECT_TRUE(footer_shows_path(pages[page], editor->path())) << pages[page].toStdString();
    }
    EXPECT_EQ(print(statements(2 * pages.first().count("remark"))).size(), 2);
}

TEST_F(Printing, LongLinesAreCutUntilTheDialogIsSaved)
{
    const QByteArray line = "    " + QByteArray("wordy ").repeated(1500) + "end\n";
    EXPECT_TRUE(print(line).first().contains("..."));

    TvaPrintDialog dialog;
    dialog.setup(&editor_settings());
    test_support::screenshot(dialog, "print_dialog");
    dialog.slot_ok();
    const QStringList pages = print(line);
    EXPECT_GT(pages.size(), 1);
    EXPECT_EQ(pages.join(' ').count("wordy"), 1500);
}

} // namespace
