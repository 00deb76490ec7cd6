#pragma once

class QAction;
class QComboBox;
class QString;
class QToolBar;
class TvaEditorIO;

/// A tool button that works on a text. These are shared by the main window and the diff window.
struct ToolButton {
    const char* icon;
    const char* text;
    const char* status_text;
    /// For `TvaEditorIO::execute_command`; null when the window has a slot for it.
    const char* command;
    bool (*is_enabled)(const TvaEditorIO& editor);

    /// The action is not connected to anything.
    QAction* add_to(QToolBar& bar) const;
};

namespace tool_buttons {

extern const ToolButton load;
extern const ToolButton mark_block;
extern const ToolButton mark_line;
extern const ToolButton unmark_block;
extern const ToolButton previous_bookmark;
extern const ToolButton next_bookmark;
extern const ToolButton toggle_bookmark;
extern const ToolButton previous_diffmark;
extern const ToolButton next_diffmark;

} // namespace tool_buttons

/// Adds the label in front of a box or field.
void add_field_label(QToolBar& bar, const QString& text);
/// Adds the label "Type:" and a box with the names of the languages.
QComboBox* add_file_type_box(QToolBar& bar);
/// Shows the language of the editor's text, and enables the box when that has a file name. The editor may be null.
void update_file_type_box(QComboBox& box, const TvaEditorIO* editor);
