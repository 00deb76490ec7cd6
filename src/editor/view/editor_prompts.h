#pragma once

// Everything in the editor that waits for the user goes through here, so that tests can answer in the user's place.

#include <QStringList>

class QDialog;
class QPrinter;
class QWidget;

/// Asks with Qt's dialogs. A test derives from it and installs itself with `set_editor_prompts`.
class EditorPrompts {
public:
    virtual ~EditorPrompts() = default;

    /// A warning box. Answers the index of the button pressed; closing the box counts as the last one.
    virtual int warn(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons,
                     int default_button);
    virtual void inform(QWidget* parent, const QString& title, const QString& rich_text);

    /// The pickers answer nothing when the user cancels. None asks before overwriting.
    virtual QString pick_file_to_open(QWidget* parent);
    virtual QStringList pick_files_to_open(QWidget* parent, const QString& directory, const QString& filter);
    virtual QString pick_file_to_save(QWidget* parent, const QString& start_path);

    /// These two answer whether the user accepted.
    virtual bool set_up_printer(QWidget* parent, QPrinter& printer);
    virtual bool run_dialog(QDialog& dialog);
};

EditorPrompts& editor_prompts();
/// Null restores Qt's dialogs.
void set_editor_prompts(EditorPrompts* replacement);

enum class Answer { yes, no, cancel };

/// A warning box with the button "Ok".
void warn_user(QWidget* parent, const QString& title, const QString& text);
/// These are titled "Warning". The first is true for "YES".
bool ask_yes_no(QWidget* parent, const QString& text, Answer default_answer = Answer::yes);
Answer ask_yes_no_cancel(QWidget* parent, const QString& text);
