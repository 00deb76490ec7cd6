/*
 * Drives an editor window through commands, menu entries, drops and its document list, then checks
 * which texts are open, what was asked and what reached the disk. Answers and file choices are put
 * into prompts before the step that needs them, and the messages shown are collected there. Plain
 * file names resolve against a temporary directory that is also the current one, so a change of
 * directory affects later names. Line numbers in arguments and jumps count from 1, whereas
 * cursor_line counts the first line of a file as 2.
 */
#include "editor/settings/config_dialog.h"
#include "editor/window/startup.h"
#include "editor_window_test.h"
#include "support/environment.h"

#include <QMimeData>
#include <QToolBar>
#include <QTreeWidget>
#include <QWindow>

using test_support::child;
using testing::HasSubstr;

namespace {

class MainWindow : public EditorWindowTest {
protected:
    QStringList open_names() const
    {
        QStringList names;
        for (const TvaEditorIO* text : documents().texts())
            names.append(QFileInfo(text->path()).fileName());
        return names;
    }

    QString active_name() const { return QFileInfo(documents().active()->path()).fileName(); }

    static void type(TvaEditorIO& text, const char* character)
    {
        text.jump_to_line(1);
        text.execute_command(character);
    }
};

TEST_F(MainWindow, OpensEachFileOnceAndTakesExistingNamesLiterally)
{
    for (const char* name : {"main.c", "Main.C", "a[1].h", "a1.h", "sub/x.c", "sub/y.c", "sub/z.C"})
        directory.write(name, "text\n");
    QFile::link("main.c", "link.c");

    // sub/../main.c and link.c both lead to main.c, which is open by then, so neither adds a text.
    open_arguments(*window, {"+3", "main.c", "Main.C", "sub/../main.c", "link.c", "a[1].h", "sub/*.c", "no*.c", "sub"});

    EXPECT_EQ(open_names(), QStringList({"main.c", "Main.C", "a[1].h", "x.c", "y.c"}));
    // Just the directory causes a message; no*.c matches nothing and is passed over in silence.
    EXPECT_EQ(prompts.messages, QStringList{"Unable to read file `" + directory.filePath("sub") + "`!"});
    EXPECT_EQ(documents().load_files("nowhere/*.c"), -1);
}

TEST_F(MainWindow, ANameKeepsItsDirectoryAfterCd)
{
    // These files catch a name resolved too late: after cd sub, new.txt taken relative to the
    // current directory would overwrite the one here.
    directory.write("sub/unknown.txt", "other\n");
    directory.write("sub/new.txt", "other\n");
    prompts.answers = {Answer::yes};
    documents().new_text();
    documents().new_text();
    TvaEditorIO& renamed = open("old.txt", "old\n");
    enter("name new.txt");
    type(renamed, "x");

    enter("cd sub");
    documents().save_all();

    EXPECT_EQ(open_names(), QStringList({"unknown.txt", "new.txt"}));
    EXPECT_EQ(child<QLabel>(*window, "tl_directory").text(), directory.filePath("sub"));
    EXPECT_EQ(directory.read("new.txt"), "xold\n");
    EXPECT_EQ(directory.read("sub/new.txt") + directory.read("sub/unknown.txt"), "other\nother\n");
}

TEST_F(MainWindow, SaveAsCopiesAReadOnlyFileAndSparesTheTargetOfARefusedSave)
{
    directory.write("fixed.c", "fixed\n");
    QFile::setPermissions("fixed.c", QFile::ReadOwner);
    documents().load_file("fixed.c");
    EXPECT_FALSE(entry("&Save").isEnabled());
    prompts.files = {{"copy.c"}, {"copy.c"}};
    documents().save_as();
    EXPECT_EQ(directory.read("copy.c"), "fixed\n");
    EXPECT_TRUE(entry("&Save").isEnabled());

    // The length is given because the constructor would otherwise stop at the NUL byte.
    open("binary.dat", QByteArray("a\0b\n", 4));
    EXPECT_THAT(prompts.messages.value(0).toStdString(), HasSubstr("contains NULL bytes"));
    EXPECT_FALSE(entry("&Save").isEnabled());
    prompts.answers = {Answer::yes};
    documents().save_as();
    // A refused save must not empty or replace its target, even with yes waiting as the answer.
    EXPECT_EQ(directory.read("copy.c"), "fixed\n");
}

TEST_F(MainWindow, SaveAllDoesNotOverwriteAnOutsideChangeUnasked)
{
    open("background.c", "old\n");
    type(open("active.c", "a\n"), "x");
    // The file changes behind the loaded text, which has no edits of its own; saving it blindly
    // would lose this content.
    directory.write("background.c", "written by another program\n");

    prompts.answers = {Answer::yes};
    documents().save_all();

    EXPECT_THAT(prompts.messages.value(0).toStdString(), HasSubstr("Reload ?"));
    EXPECT_EQ(directory.read("background.c") + directory.read("active.c"), "written by another program\nxa\n");
}

TEST_F(MainWindow, CancelOrAFailedSaveKeepsEveryTextOpen)
{
    type(open("a.c", "a\n"), "x");
    // With the typed x the text takes 5002 bytes, far above the limit of 1000 set below, so its
    // save must fail.
    const QByteArray large = QByteArray(5000, 'b') + '\n';
    type(open("b.c", large), "x");

    // The texts ask in turn: no gives up the changes of a.c, then cancel at b.c calls off the
    // whole close, and a.c stays open too.
    prompts.answers = {Answer::no, Answer::cancel};
    EXPECT_FALSE(window->close());
    {
        // The limit ends with this scope, which lets the last save of the test succeed.
        const test_support::FileSizeLimit limit(1000);
        prompts.answers = {Answer::no, Answer::yes};
        EXPECT_FALSE(window->close());
    }
    EXPECT_THAT(prompts.messages.last().toStdString(), HasSubstr("An error occured during saving file"));
    EXPECT_EQ(directory.read("b.c"), large);

    // The earlier "NO" must not let this text go without a question.
    documents().activate(documents().texts().first());
    documents().close_text();
    EXPECT_EQ(open_names(), QStringList({"a.c", "b.c"}));

    prompts.answers = {Answer::no, Answer::yes};
    EXPECT_TRUE(window->close());
    EXPECT_EQ(directory.read("a.c") + directory.read("b.c"), "a\nx" + large);
}

// A logout or a kill: a question under way is cancelled, nothing more is asked, every text closes with its changes
// unsaved, and the session is stored.
TEST_F(MainWindow, ATerminationRequestClosesUnaskedAndKeepsTheSession)
{
    type(open("a.c", "a\n"), "x");
    open("b.c", "b\n");
    QDialog question(window.get());
    question.setModal(true);
    question.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &question);

    const QPointer<TvaMain> main = window.get();
    bool closed = false;
    QObject::connect(window.get(), &TvaMain::closed, [&] { closed = true; });
    window->close_unasked();
    EXPECT_FALSE(question.isVisible());
    // Closing may need further events, so the test waits for the signal instead of checking at
    // once.
    EXPECT_TRUE(test_support::wait_until([&] { return closed; }));
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join('\n').toStdString();
    EXPECT_EQ(directory.read("a.c"), "a\n");
    EXPECT_EQ(settings_group("global").read_int("document_count", 0), 2);
    // Groups count from 0 in list order, so document_1 is the second text.
    EXPECT_EQ(QFileInfo(settings_group("document_1").read_string("filename")).fileName(), "b.c");
}

TEST_F(MainWindow, RestoresTheSessionAndSkipsAFileThatIsGone)
{
    // A leftover value: b.sig will be stored third, as document_2, and having no bookmarks it must
    // replace this 9 instead of taking it over.
    settings_group("document_2").write_int_list("bookmarks", {9});
    for (const char* name : {"a.c", "gone.c", "b.sig"})
        directory.write(name, QByteArray("line\n").repeated(40));
    // +N moves within the file named before it, so +25 goes to a.c and +7 to gone.c.
    open_arguments(*window, {"a.c", "+25", "gone.c", "+7", "b.sig"});
    documents().texts()[0]->set_bookmarks({3, 30});
    documents().texts()[1]->set_bookmarks({5});
    documents().texts()[2]->change_tabwidth(4);
    documents().save_all();
    ASSERT_TRUE(window->close());

    QFile::remove("gone.c");
    // Leaves the directory, so that finding it current again shows that the session restored it.
    QDir::setCurrent("/");
    start();
    open_arguments(*window, {});

    ASSERT_EQ(open_names(), QStringList({"a.c", "b.sig"}));
    EXPECT_EQ(QDir::currentPath(), directory.path());
    const TvaEditorIO& first = *documents().texts()[0];
    // b.sig moves from index 2 to 1 because gone.c is skipped, and must still get its own
    // settings.
    const TvaEditorIO& last = *documents().texts()[1];
    EXPECT_EQ(first.cursor_line(), 26);
    EXPECT_EQ(first.bookmarks().lines(), std::vector({3, 30}));
    EXPECT_TRUE(last.bookmarks().lines().empty());
    EXPECT_EQ(last.tab_width(), 4);
    EXPECT_TRUE(last.parentWidget()->isMaximized());
    EXPECT_EQ(editor_settings().get_group("document_0"), nullptr);
}

TEST_F(MainWindow, ListCaptionAndFocusFollowTheActiveText)
{
    for (const char* name : {"a", "b", "c", "d"})
        open(name, "text\n");
    // d is the last text, so the next one wraps round to a.
    documents().text_next();
    EXPECT_EQ(active_name(), "a");
    // a is at the top already, so moving up changes nothing and moving down swaps it with b.
    documents().text_up();
    documents().text_down();
    EXPECT_EQ(open_names(), QStringList({"b", "a", "c", "d"}));

    auto& list = child<QTreeWidget>(*window, "listview");
    list.setCurrentItem(list.topLevelItem(2));
    ASSERT_TRUE(test_support::wait_until([&] { return documents().texts()[2]->hasFocus(); }));
    type(*documents().active(), "x");
    EXPECT_EQ(list.currentItem()->text(0), "c *");
    EXPECT_EQ(window->windowHandle()->title(), "Tva1, * " + directory.filePath("c") + " *");

    // Undo removes the x again, so closing the text has no changes to ask about.
    entry("U&ndo").trigger();
    entry("Close Text").trigger();
    ASSERT_TRUE(test_support::wait_until([&] { return documents().active()->hasFocus(); }));
    EXPECT_EQ(active_name(), "a");

    EXPECT_TRUE(documents().close_all());
    EXPECT_EQ(window->windowHandle()->title(), "Tva1, <No Text>");
    EXPECT_FALSE(entry("Mark Block").isEnabled());
}

TEST_F(MainWindow, TakesDroppedFilesAndText)
{
    const auto drop = [this](const QMimeData& data) {
        QDragEnterEvent enter({}, Qt::CopyAction, &data, Qt::LeftButton, {});
        QDropEvent event({}, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(window.get(), &enter);
        QApplication::sendEvent(window.get(), &event);
    };
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(directory.write("ä ö.c", "text\n"))});
    drop(file);
    ASSERT_EQ(open_names(), QStringList{"ä ö.c"});

    QMimeData text;
    text.setText("new ");
    documents().jump_to_line(1);
    drop(text);
    EXPECT_EQ(content_of(*documents().active()), "new text\n");
}

TEST_F(MainWindow, SettingsDialogStoresItsFieldsAndApplyRebindsKeys)
{
    PnxConfigGroup& global = settings_group("global");
    global.write_int("wheel_mouse_page_percent", 30);
    global.write_int("fontsize", 20);
    window->show_config_dialog();
    auto& dialog = child<TvaConfigDialog>(*window);
    test_support::screenshot(dialog, "editor_settings");
    child<QComboBox>(dialog, "combo_keymap").setCurrentText("Classic");
    for (const char* button : {"cb_line_numbers", "cb_backup", "rb_backup_directory", "pb_apply"})
        child<QAbstractButton>(dialog, button).click();

    // The fallback of -1 tells a stored 0 from a missing entry.
    EXPECT_EQ(global.read_int("wheel_mouse_page_percent", -1), 0);
    EXPECT_EQ(global.read_int("wheel_mouse_line_count"), 1);
    EXPECT_EQ(global.read_int("fontsize"), 8);
    EXPECT_EQ(entry("Next Text").shortcut(), QKeySequence(Qt::Key_F10));

    TvaEditorIO& text = open("a.c", "old\n");
    EXPECT_TRUE(text.display_line_numbers());
    type(text, "x");
    documents().save();
    EXPECT_EQ(directory.read("backup/a.c"), "old\n");
}

TEST_F(MainWindow, AtItsFirstSizeTheToolBarShowsEveryButtonAndFieldWhole)
{
    // The first size on a desktop that takes it whole; the offscreen screen is smaller.
    window->resize(800, 800);
    QCoreApplication::processEvents();
    const auto& bar = child<QToolBar>(*window, "tool_bar");
    const QRect inside = window->rect();
    for (QAction* action : bar.actions()) {
        const QWidget* widget = bar.widgetForAction(action);
        SCOPED_TRACE(widget->metaObject()->className() + (" " + action->text().toStdString()));
        // A QToolBar hides what does not fit behind an extension button, so visibility is checked
        // as well as position.
        EXPECT_TRUE(widget->isVisible());
        EXPECT_TRUE(inside.contains(QRect(widget->mapTo(window.get(), QPoint()), widget->size())));
    }
}

} // namespace
