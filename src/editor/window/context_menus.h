#pragma once

#include "editor/commands/file_commands.h"

class DocumentArea;
class QPoint;

/// The menus of a right click. Each is built for the state of that moment and deletes itself when it closes.
class ContextMenus {
    Q_DECLARE_TR_FUNCTIONS(ContextMenus)

public:
    ContextMenus(DocumentArea& documents, ExternalCommands& commands, CommandInterpreter& interpreter);

    void display_context_menu_document_window(TvaEditorIO& text, const QPoint& position);
    void display_context_menu_message_window(TvaEditorIO& messages, const QPoint& position);

private:
    void add_jump_entry(QMenu& menu, const QString& label, const QString& target, const QByteArray& line);
    void add_special_entries(QMenu& menu, TvaEditorIO& text) const;
    void add_tab_width_entries(QMenu& menu, TvaEditorIO& text) const;

    DocumentArea& documents_;
    ExternalCommands& commands_;
    CommandInterpreter& interpreter_;
    FileCommands file_commands_;
};
