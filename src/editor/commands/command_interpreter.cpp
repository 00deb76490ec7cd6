#include "editor/commands/command_interpreter.h"

#include "base/number_text.h"
#include "editor/commands/external_commands.h"
#include "editor/commands/message_log.h"
#include "editor/commands/search_command.h"
#include "editor/view/editor_io.h"
#include "editor/window/document_area.h"

#include <QDir>

CommandInterpreter::CommandInterpreter(DocumentArea& documents, ExternalCommands& commands, MessageLog& log)
    : documents_(documents), commands_(commands), log_(log), comparisons_(documents, commands, log)
{
}

bool CommandInterpreter::change_directory(const QString& directory)
{
    if (!QDir::setCurrent(directory))
        return false;
    emit working_directory_changed(QDir::currentPath());
    return true;
}

void CommandInterpreter::exec_command(const QString& line)
{
    const QString command = line.trimmed();
    if (command.isEmpty() || run_search(command))
        return;
    QStringList arguments = command.split(' ', Qt::SkipEmptyParts);
    const QString name = arguments.takeFirst();
    if (!run_built_in(name, arguments) && !run_text_command(name, arguments) && !run_comparison(name, arguments))
        commands_.external_command_exec(command, PipeCommand::through_shell(command));
}

bool CommandInterpreter::run_search(const QString& line)
{
    const auto search = SearchCommand::parse(line);
    if (TvaEditorIO* text = documents_.active(); search && text) {
        text->search_text(search->pattern, search->up, search->match_case, search->whole_words, search->in_selection,
                          search->regexp);
        documents_.activate(text);
    }
    return search.has_value();
}

bool CommandInterpreter::run_built_in(const QString& name, const QStringList& arguments)
{
    if (name == "cd" && !arguments.isEmpty()) {
        if (!change_directory(arguments.first())) {
            log_.print(tr("No such directory: %1").arg(arguments.first()));
            emit log_.show_display();
        }
    } else if (name == "e" && !arguments.isEmpty()) {
        for (const QString& pattern : arguments)
            documents_.load_files(pattern);
    } else if (name == "cls" || name == "clear") {
        emit log_.clear_display();
    } else {
        return false;
    }
    return true;
}

bool CommandInterpreter::run_text_command(const QString& name, const QStringList& arguments)
{
    TvaEditorIO* text = documents_.active();
    if (!text)
        return false;
    if (name == "name" && !arguments.isEmpty()) {
        text->change_name(resolved_path(arguments.first()));
    } else if (name == "tw" && !arguments.isEmpty()) {
        custom_tab_width_ = leading_int(arguments.first().toStdString());
    } else if (name.front().isDigit()) {
        documents_.jump_to_line(leading_int(name.toStdString()));
    } else {
        return false;
    }
    return true;
}

bool CommandInterpreter::run_comparison(QString name, QStringList arguments)
{
    const bool two_words = arguments.value(0) == "diff" && (name == "cvs" || name == "hg" || name == "git");
    if (two_words)
        name += arguments.takeFirst();

    TvaEditorIO* text = documents_.active();
    if (name == "diff" && !arguments.isEmpty()) {
        comparisons_.compare_files(arguments, text);
    } else if (name == "diff" && text) {
        comparisons_.compare_with_disk(*text);
    } else if (name == "cvsdiff") {
        comparisons_.compare_cvs(arguments, text);
    } else if (name == "hgdiff") {
        comparisons_.compare_hg(arguments, text);
    } else if (name == "gitdiff" || name == "git-diff") {
        const QString option = two_words && arguments.size() == 1 ? arguments.first() : QString();
        comparisons_.compare_git(option == "--staged" || option == "origin/master" ? option : QString(), text);
    } else {
        return false;
    }
    return true;
}
