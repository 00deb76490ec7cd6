#pragma once

#include <QObject>

class QAbstractButton;
class QLineEdit;
class QWidget;

/// The programs beside the analyser that the "Edit" entries start.
namespace companion {
constexpr auto text_editor = "tva";
constexpr auto can_database_editor = "fenrow";
constexpr auto signal_database_editor = "tolmira";
} // namespace companion

/// Opens the file in a program beside the analyser, and tells the user when that program cannot be started.
void edit_with_companion(QWidget* parent, const QString& program, const QString& file_name);

/// How one kind of input file is chosen and edited.
struct FileFieldKind {
    QString caption;
    QString filter;
    QString editor;           ///< a companion program; without one the menu has no "Edit"
    bool with_preview = true; ///< else the plain file dialog, starting at the field's present name
    QString unreadable_text;  ///< refuses a chosen file "%1"; empty for the usual wording

    static FileFieldKind script();
};

/// Lets the user choose a file of that kind that can be read. Empty when cancelled or refused.
QString pick_readable_file(QWidget* parent, const FileFieldKind& kind, const QString& start_path = {});

/// Makes a line edit and two buttons of a settings form one field for an input file: the first button opens the file
/// dialog, the second the menu of the name. It belongs to the line edit.
class FileField : public QObject {
    Q_OBJECT

public:
    FileField(QLineEdit* edit, QAbstractButton* select_button, QAbstractButton* menu_button, FileFieldKind kind);

    bool is_empty_or_readable() const;
    void set_enabled(bool enabled);

signals:
    /// The user chose a readable file in the file dialog.
    void file_chosen(const QString& name);
    /// The user emptied the field through its menu.
    void cleared();

private:
    void open_file_dialog();
    void open_context_menu();

    QLineEdit* edit_;
    QAbstractButton* select_button_;
    QAbstractButton* menu_button_;
    FileFieldKind kind_;
};
