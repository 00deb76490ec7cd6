#pragma once

// Everything that waits for the user goes through here, so that tests can answer in the user's place.

#include <QColor>
#include <QFont>
#include <QStringList>

#include <optional>

class QAction;
class QDialog;
class QMenu;
class QPoint;
class QWidget;

struct MessagePrompt {
    enum class Icon { none, information, warning, critical, question };

    Icon icon = Icon::question;
    QString title;
    QString text;
    QStringList buttons; ///< none stands for a single "OK"
    int default_button = 0;
    int escape_button = -1; ///< -1 stands for the last one
    bool rich_text = false;
};

struct FilePrompt {
    enum class Mode { open_file, open_files, save_file, directory };

    Mode mode = Mode::open_file;
    QString title;
    QString start_path;
    QString filter; ///< "Logs (*.asc;*.blf);;All (*)": patterns are separated by a blank or a single ";"
    bool confirm_overwrite = true;
    QString* selected_filter = nullptr; ///< offered first, and set to the user's choice
};

/// Asks with Qt's dialogs. A test derives from it and installs itself with `set_user_prompts`.
class UserPrompts {
public:
    virtual ~UserPrompts() = default;

    /// The index of the button that was pressed.
    virtual int ask(QWidget* parent, const MessagePrompt& prompt);
    /// These answer nothing when the user cancels.
    virtual QStringList pick_files(QWidget* parent, const FilePrompt& prompt);
    virtual std::optional<QColor> pick_color(QWidget* parent, const QColor& initial);
    virtual std::optional<QFont> pick_font(QWidget* parent, const QFont& initial);
    virtual std::optional<QString> ask_text(QWidget* parent, const QString& title, const QString& label,
                                            const QString& initial);
    /// Shows the dialog modally and answers its result code.
    virtual int run_dialog(QDialog& dialog);
    /// Shows the menu at a global position and answers the action that was triggered, or null.
    virtual QAction* run_menu(QMenu& menu, const QPoint& position);
};

UserPrompts& user_prompts();
/// Null restores Qt's dialogs.
void set_user_prompts(UserPrompts* replacement);

void show_information(QWidget* parent, const QString& title, const QString& text);
void show_warning(QWidget* parent, const QString& title, const QString& text);
void show_critical(QWidget* parent, const QString& title, const QString& text);

/// These answer an empty name when the user cancels.
QString pick_file_to_open(QWidget* parent, const QString& title, const QString& start_path, const QString& filter);
QString pick_file_to_save(QWidget* parent, const QString& title, const QString& start_path, const QString& filter);

/// True when the user accepted the dialog.
bool run_dialog(QDialog& dialog);
