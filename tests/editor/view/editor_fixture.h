/*
 * Provides the base for widget tests: it opens a file in a real, focused editor, sends keys by
 * name and reads back the text. A test must call open() first, because the editor does not exist
 * before that.
 */
#pragma once

#include "editor/view/editor_io.h"
#include "support/fake_editor_prompts.h"
#include "support/files.h"
#include "support/gui.h"

#include <QTest>
#include <gmock/gmock.h>

/// A visible editing widget with the focus, on a file in a temporary folder.
class EditorTest : public testing::Test {
protected:
    void open(const QByteArray& content, const QString& name = "text.c")
    {
        editor = std::make_unique<TvaEditorIO>();
        // The unique pointer owns the widget, so closing must not delete it as well.
        editor->setAttribute(Qt::WA_DeleteOnClose, false);
        editor->load_text(folder.write(name, content));
        editor->buffer()->insert_mode(InsertModeOp::insert);
        editor->show();
        editor->activateWindow();
        editor->setFocus();
        // Focus arrives through the event loop. A failure here returns from open() alone, and the
        // calling test goes on.
        ASSERT_TRUE(test_support::wait_until([this] { return editor->hasFocus(); }));
        editor->jump_to_line(1);
    }

    /// Key names as in "Ctrl+C Down x", with blanks between them.
    void press(const QString& keys)
    {
        for (const QString& name : keys.split(' ')) {
            const int code = QKeySequence(name)[0];
            // A single character is typed as text, while a longer name is split into key and
            // modifiers, as in Ctrl+C.
            if (name.size() == 1)
                QTest::keyClicks(editor.get(), name);
            else
                QTest::keyClick(editor.get(), Qt::Key(code & ~Qt::KeyboardModifierMask),
                                Qt::KeyboardModifiers(code & Qt::KeyboardModifierMask));
        }
    }

    /// What saving would write.
    std::string text() const
    {
        // Writes to a separate file, so that reading the text does not count as saving it.
        editor->buffer()->write_lines(folder.filePath("copy"));
        return folder.read("copy").toStdString();
    }

    test_support::FakeEditorPrompts prompts;
    test_support::TempDir folder;
    // Declared last and so destroyed first, while the prompts and the folder still exist.
    std::unique_ptr<TvaEditorIO> editor;
};
