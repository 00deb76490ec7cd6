/*
 * Checks that a file's leading # lines appear as its preview, first on the preview widget alone
 * and then inside the file dialog. Files are written to a temporary folder and the result is read
 * from the text view. In the dialog, click_entry selects an entry and thereby changes the preview.
 */
#include "widgets/preview_file_dialog.h"

#include "support/files.h"
#include "support/gui.h"

#include <QListView>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

using test_support::child;
using test_support::wait_until;

TEST(Preview, ShowsOnlyTheLeadingComment)
{
    // One # is taken off each line, CRLF becomes a plain newline, and the last line gets one too.
    // At most 40 lines appear, and a comment after data is left out.
    const struct {
        QByteArray content;
        QString shown;
    } cases[] = {
        {"#one\r\n#two", "one\ntwo\n"},
        {QByteArray("#x\n").repeated(50), QString("x\n").repeated(40)},
        {"data\n#late\n", ""},
        {"", ""},
    };
    test_support::TempDir dir;
    Preview preview;
    const auto& view = child<QTextEdit>(preview);
    for (const auto& c : cases) {
        preview.previewUrl(QUrl::fromLocalFile(dir.write("file", c.content)));
        EXPECT_EQ(view.toPlainText(), c.shown);
    }
    preview.previewUrl(QUrl("ftp://host/file"));
    EXPECT_EQ(view.toPlainText(), "I only show local files!");
}

TEST(Preview, RichTextEmbedsNoOtherFile)
{
    test_support::TempDir dir;
    const QUrl other = QUrl::fromLocalFile(dir.write("style.css", "p { font-weight: bold }"));
    const QByteArray comment = "#<html><link type=\"text/css\" href=\"" + other.toEncoded() + "\"/><p>text</p></html>";
    Preview preview;
    preview.previewUrl(QUrl::fromLocalFile(dir.write("file", comment)));

    const auto& view = child<QTextEdit>(preview);
    EXPECT_EQ(view.toPlainText().trimmed(), "text");
    // The text shows that the HTML was interpreted; the empty resource shows that the linked style
    // sheet was not loaded.
    EXPECT_TRUE(view.document()->resource(QTextDocument::StyleSheetResource, other).toString().isEmpty());
}

// The file list fills in the background, so the entry has to exist and have a place before it can
// be clicked. A failed ASSERT leaves only this helper, and the calling test goes on.
void click_entry(QListView& list, const QString& name)
{
    QModelIndexList found;
    ASSERT_TRUE(wait_until([&] {
        found = list.model()->match(list.model()->index(0, 0, list.rootIndex()), Qt::DisplayRole, name);
        return !found.isEmpty() && list.visualRect(found.first()).isValid();
    }));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(found.first()).center());
}

TEST(PreviewFileDialog, PreviewFollowsTheSelection)
{
    test_support::TempDir dir;
    const QString path = dir.write("speed.sig", "#Speed signals\n## Title\n1 2 3\n");
    dir.write("folder/other.sig", "");

    PreviewFileDialog dialog;
    dialog.setFilters("Signal files (*.sig);;All files (*)");
    dialog.setDirectory(dir.path());
    dialog.show();
    auto& list = child<QListView>(dialog, "listView");
    const auto& view = child<QTextEdit>(dialog);

    click_entry(list, "speed.sig");
    test_support::screenshot(dialog, "preview_file_dialog");
    EXPECT_FALSE(view.visibleRegion().isEmpty());
    EXPECT_EQ(view.toPlainText(), "Speed signals\n# Title\n");

    // A folder has no preview, and the text of the previous file must not stay.
    click_entry(list, "folder");
    EXPECT_EQ(view.toPlainText(), "");

    click_entry(list, "speed.sig");
    // accept is protected in QFileDialog but public in QDialog; the virtual call still reaches the
    // dialog's own version.
    static_cast<QDialog&>(dialog).accept();
    EXPECT_EQ(dialog.selectedFile(), path);
}

} // namespace
