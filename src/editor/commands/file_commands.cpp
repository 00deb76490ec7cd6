/*
 * Builds menu entries that run version-control and chmod commands for one text. Entries that act
 * on the whole working directory, and the diffs, hand a typed line to the interpreter. Entries for
 * a single file, and commits once their dialog is accepted, pass through run_on_file, which forms
 * the arguments and gives them to ExternalCommands.
 */
#include "editor/commands/file_commands.h"

#include "base/relative_path.h"
#include "editor/commands/command_interpreter.h"
#include "editor/commands/commit_dialog.h"
#include "editor/commands/external_commands.h"
#include "editor/commands/tool_arguments.h"
#include "editor/view/editor_io.h"

#include <QMenu>

FileCommands::FileCommands(ExternalCommands& commands, CommandInterpreter& interpreter)
    : commands_(commands), interpreter_(interpreter)
{
}

// Paths and enabled states are taken from the text while the entries are built, so they describe
// the text at that moment.
void FileCommands::add_menus(QMenu& parent, TvaEditorIO& text)
{
    add_cvs_entries(*parent.addMenu(tr("CVS")), text);
    add_git_entries(*parent.addMenu(tr("GIT")), text);

    QMenu& attributes = *parent.addMenu(tr("File attributes"));
    add_file_entry(attributes, tr("Make file READONLY"), {"chmod", "a-w"}, text.path())
        ->setEnabled(!text.is_read_only() && !text.is_modified());
    add_file_entry(attributes, tr("Make file WRITABLE"), {"chmod", "u+w"}, text.path())
        ->setEnabled(text.is_read_only());
}

void FileCommands::add_cvs_entries(QMenu& menu, TvaEditorIO& text)
{
    // The command runs in the current directory, so a path relative to it names the same file and
    // keeps the log short.
    const QString file = relative_to_current_directory(text.path());
    add_line_entry(menu, tr("CVS diff to BASE version"), "cvs diff -rBASE");
    add_line_entry(menu, tr("CVS diff to HEAD version"), "cvs diff -rHEAD");
    add_file_entry(menu, tr("CVS log"), {"cvs", "log"}, file);
    add_file_entry(menu, tr("CVS update"), {"cvs", "update"}, file);
    // With the text as context object, the connection goes when the text is destroyed, and the
    // captured reference is not used after that.
    menu.addAction(tr("CVS commit"), &text, [this, &text] { commit(text, "cvs", tr("CVS Commit")); });
}

void FileCommands::add_git_entries(QMenu& menu, TvaEditorIO& text)
{
    const QString file = relative_to_current_directory(text.path());
    add_line_entry(menu, tr("GIT diff"), "git diff");
    add_line_entry(menu, tr("GIT diff --staged"), "git diff --staged");
    add_line_entry(menu, tr("GIT diff origin/master"), "git diff origin/master");
    add_file_entry(menu, tr("GIT log"), {"git", "log"}, file);
    add_file_entry(menu, tr("GIT add"), {"git", "add"}, file);
    menu.addAction(tr("GIT commit"), &text, [this, &text] { commit(text, "git", tr("GIT Commit")); });
    add_file_entry(menu, tr("GIT status (file)"), {"git", "status"}, file);
    add_file_entry(menu, tr("GIT reset HEAD (unstage file)"), {"git", "reset", "HEAD"}, file);
    menu.addSeparator();
    add_line_entry(menu, tr("GIT fetch"), "git fetch");
    add_line_entry(menu, tr("GIT merge origin/master"), "git merge origin/master");
    add_line_entry(menu, tr("GIT pull"), "git pull");
    add_line_entry(menu, tr("GIT push"), "git push");
    add_line_entry(menu, tr("GIT status -s"), "git status -s");
}

void FileCommands::add_line_entry(QMenu& menu, const QString& label, const QString& line)
{
    menu.addAction(label, &interpreter_, [this, line] { interpreter_.exec_command(line); });
}

QAction* FileCommands::add_file_entry(QMenu& menu, const QString& label, const QStringList& command,
                                      const QString& file)
{
    // The lambda keeps its own copies of the command and file, since it runs long after this call
    // has returned.
    return menu.addAction(label, &commands_, [this, command, file] { run_on_file(command.join(' '), command, file); });
}

void FileCommands::commit(TvaEditorIO& text, const QString& program, const QString& caption)
{
    TvaDialogCvsCommit dialog(text.window());
    dialog.setWindowTitle(caption);
    dialog.set_log_message(last_commit_message_);
    // Cancelling leaves the remembered message as it was.
    if (!editor_prompts().run_dialog(dialog))
        return;
    // Remembered before the outcome of the commit is known, so a commit that fails can be repeated
    // without typing the message again.
    last_commit_message_ = dialog.log_message();
    // The escaping serves only the line shown in the log. The program receives the message as one
    // unchanged argument, because no shell is involved.
    const QString escaped = dialog.log_message().replace('"', "\\\"");
    run_on_file(program + " commit -m \"" + escaped + '"', {program, "commit", "-m", last_commit_message_},
                relative_to_current_directory(text.path()));
}

void FileCommands::run_on_file(const QString& shown_command, QStringList command, const QString& file)
{
    // The list must not be empty, as its first element is the program and the rest become its
    // arguments.
    const QString program = command.takeFirst();
    // The double dash ends the options, so a file name that starts with a dash is still taken as a
    // file. For git reset HEAD on a*.c the arguments are reset, HEAD, -- and :(literal)a*.c, while
    // the log shows git reset HEAD a*.c.
    command << "--" << (program == "git" ? literal_git_path(file) : file);
    commands_.external_command_exec(shown_command + ' ' + file, {program, command});
}
