/*
 * Puts questions, warnings and file or printer dialogs to the user through one replaceable object.
 * The free functions at the end build the button labels and pass them to whatever `editor_prompts`
 * returns, either an installed replacement or the built-in Qt dialogs. Answers travel back as the
 * index of the pressed button, which is converted to an `Answer`.
 */
#include "editor/view/editor_prompts.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>

namespace {

// Not owned. Whoever installs an object keeps it alive until it is replaced or reset with null.
EditorPrompts* installed_prompts = nullptr;

QString translated(const char* text)
{
    return QCoreApplication::translate("EditorPrompts", text);
}

} // namespace

// Returns the index of the pressed button in `buttons`. Closing the box counts as pressing the
// last one, so the harmless choice belongs at the end.
int EditorPrompts::warn(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons,
                        int default_button)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, parent);
    // File names and other inserted text appear literally, even if they look like markup.
    box.setTextFormat(Qt::PlainText);
    QList<QAbstractButton*> added;
    for (const QString& label : buttons) {
        QPushButton* button = box.addButton(label, QMessageBox::ActionRole);
        if (added.size() == default_button)
            box.setDefaultButton(button);
        // Each pass overrides the one before, which leaves the last button bound to Escape.
        box.setEscapeButton(button);
        added.append(button);
    }
    box.exec();
    return box.clickedButton() ? added.indexOf(box.clickedButton()) : added.size() - 1;
}

void EditorPrompts::inform(QWidget* parent, const QString& title, const QString& rich_text)
{
    QMessageBox::information(parent, title, rich_text);
}

QString EditorPrompts::pick_file_to_open(QWidget* parent)
{
    return QFileDialog::getOpenFileName(parent);
}

QStringList EditorPrompts::pick_files_to_open(QWidget* parent, const QString& directory, const QString& filter)
{
    return QFileDialog::getOpenFileNames(parent, {}, directory, filter);
}

QString EditorPrompts::pick_file_to_save(QWidget* parent, const QString& start_path)
{
    // The dialog does not ask before an existing file is chosen; a caller that wants a
    // confirmation has to ask for it.
    return QFileDialog::getSaveFileName(parent, {}, start_path, {}, nullptr, QFileDialog::DontConfirmOverwrite);
}

bool EditorPrompts::set_up_printer(QWidget* parent, QPrinter& printer)
{
    QPrintDialog dialog(&printer, parent);
    return run_dialog(dialog);
}

bool EditorPrompts::run_dialog(QDialog& dialog)
{
    return dialog.exec() == QDialog::Accepted;
}

EditorPrompts& editor_prompts()
{
    // Created on first use, and used again as soon as null is installed.
    static EditorPrompts qt_prompts;
    return installed_prompts ? *installed_prompts : qt_prompts;
}

void set_editor_prompts(EditorPrompts* replacement)
{
    installed_prompts = replacement;
}

void warn_user(QWidget* parent, const QString& title, const QString& text)
{
    editor_prompts().warn(parent, title, text, {translated("Ok")}, 0);
}

bool ask_yes_no(QWidget* parent, const QString& text, Answer default_answer)
{
    // The labels must stand in the order of the values of `Answer`, because the default is passed
    // as an index and the result is cast back. Closing the box gives index 1, which is NO.
    const QStringList buttons{translated("YES"), translated("NO")};
    const int pressed = editor_prompts().warn(parent, translated("Warning"), text, buttons, int(default_answer));
    return Answer(pressed) == Answer::yes;
}

Answer ask_yes_no_cancel(QWidget* parent, const QString& text)
{
    // Cancel comes last, so closing the box cancels, and `may_close` then keeps the text open.
    const QStringList buttons{translated("YES"), translated("NO"), translated("Cancel")};
    return Answer(editor_prompts().warn(parent, translated("Warning"), text, buttons, int(Answer::yes)));
}
