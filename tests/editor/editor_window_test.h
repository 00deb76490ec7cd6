/*
 * Gives each editor test a fresh main window in an empty current directory, with recorded prompts
 * in place of dialogs. Tests act as a user would, through the command line or the context menu,
 * and the helpers wait until a started command has ended. Results are read back as plain text from
 * editors, the message window and open diff windows.
 */
#pragma once

#include "editor/view/command_line.h"
#include "editor/view/diff_window.h"
#include "editor/view/editor_io.h"
#include "editor/window/document_area.h"
#include "editor/window/main_window.h"
#include "support/fake_editor_prompts.h"
#include "support/files.h"
#include "support/gui.h"

#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <gmock/gmock.h>

/// A main window whose current directory is an empty one of its own.
class EditorWindowTest : public testing::Test {
protected:
    EditorWindowTest()
    {
        // The window is created after the change of directory, so it starts out in the temporary
        // one.
        QDir::setCurrent(directory.path());
        start();
    }

    ~EditorWindowTest() override
    {
        // Diff windows are top-level and may be left over from a failed test, so they are deleted
        // separately. The directory is left before the members are destroyed, as directory is one
        // of them.
        qDeleteAll(diff_windows());
        window.reset();
        QDir::setCurrent(former_directory_);
    }

    void start()
    {
        window = std::make_unique<TvaMain>();
        window->show();
        QApplication::setActiveWindow(window.get());
    }

    DocumentArea& documents() const { return window->documents(); }

    TvaEditorIO& open(const QString& name, const QByteArray& content)
    {
        directory.write(name, content);
        TvaEditorIO* text = documents().load_file(name);
        // An exception ends the test at once and lets the helper return a reference that needs no
        // check.
        if (!text)
            throw std::runtime_error("cannot open " + name.toStdString());
        return *text;
    }

    /// The entry with that text in a menu of the window, or in the context menu that is open.
    QAction& entry(const QString& label) const
    {
        for (QAction* action : window->findChildren<QAction*>()) {
            // The sub-windows of the document area have menus of their own, whose entries may bear
            // the same text; those are passed over.
            if (action->text() == label && !qobject_cast<QMdiSubWindow*>(action->parent()->parent()))
                return *action;
        }
        throw std::runtime_error("no entry " + label.toStdString());
    }

    /// Works the text's context menu, and waits for the command that this may start.
    void choose(TvaEditorIO& text, const QString& label)
    {
        emit text.right_button_clicked(0, 0);
        // A guarded pointer, because the triggered action may itself destroy the menu. The delete
        // below then sees null and does nothing.
        const QPointer<QWidget> menu = QApplication::activePopupWidget();
        QAction& action = entry(label);
        // Triggering a disabled action has no effect, so this tells why nothing happened.
        EXPECT_TRUE(action.isEnabled());
        action.trigger();
        delete menu;
        wait_for_command();
    }

    void enter(const QString& line)
    {
        auto& field = test_support::child<TvaCommandLine>(*window);
        field.setText(line);
        QTest::keyClick(&field, Qt::Key_Return);
    }

    void wait_for_command()
    {
        // The entry is enabled only while a command runs, which makes it the sign of completion.
        // On a timeout the fatal failure leaves just this function, and the test goes on.
        ASSERT_TRUE(test_support::wait_until([this] { return !entry("Stop Command").isEnabled(); }));
    }

    void run(const QString& line)
    {
        enter(line);
        wait_for_command();
    }

    static std::string content_of(const TvaEditorIO& text)
    {
        std::string content;
        // Both ends are included and each line gets a line break, so the result does not tell
        // whether the text itself ended with one.
        for (int line = TvaTextBuffer::first_text_line; line <= text.line_count(); ++line)
            content.append(text.buffer()->line_text(line)) += '\n';
        return content;
    }

    std::string output() const { return content_of(window->message_window()); }

    static QList<TvaDiff*> diff_windows()
    {
        QList<TvaDiff*> windows;
        // Searched anew on each call, so windows closed in the meantime are not returned.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* diff = qobject_cast<TvaDiff*>(widget))
                windows.append(diff);
        }
        return windows;
    }

    // Declared before window so that the prompts and the directory are destroyed after it.
    test_support::FakeEditorPrompts prompts;
    test_support::TempDir directory;
    std::unique_ptr<TvaMain> window;

private:
    // Initialised before the constructor's body runs, so it holds the directory from before the
    // change.
    QString former_directory_ = QDir::currentPath();
};
