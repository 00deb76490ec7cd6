/*
 * Offers add_menus as the single entry point, which fills a given menu with entries bound to one
 * text. The object keeps references to the command runner and the interpreter, so both must
 * outlive it.
 */
#pragma once

#include <QCoreApplication>

class CommandInterpreter;
class ExternalCommands;
class QAction;
class QMenu;
class TvaEditorIO;

/// The submenus "CVS", "GIT" and "File attributes" of a text's context menu, and the programs that they run.
class FileCommands {
    Q_DECLARE_TR_FUNCTIONS(FileCommands)

public:
    FileCommands(ExternalCommands& commands, CommandInterpreter& interpreter);

    void add_menus(QMenu& parent, TvaEditorIO& text);

private:
    void add_cvs_entries(QMenu& menu, TvaEditorIO& text);
    void add_git_entries(QMenu& menu, TvaEditorIO& text);
    void add_line_entry(QMenu& menu, const QString& label, const QString& line);
    // Answers the new action so that the caller can enable or disable it.
    QAction* add_file_entry(QMenu& menu, const QString& label, const QStringList& command, const QString& file);
    void commit(TvaEditorIO& text, const QString& program, const QString& caption);
    void run_on_file(const QString& shown_command, QStringList command, const QString& file);

    ExternalCommands& commands_;
    CommandInterpreter& interpreter_;
    // Shared by CVS and Git commits of all texts, and offered again in the next commit dialog.
    QString last_commit_message_;
};
