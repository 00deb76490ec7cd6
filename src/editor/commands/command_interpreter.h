#pragma once

#include "editor/commands/comparisons.h"

class DocumentArea;

/// Carries out the lines typed into the command line. What it does not know itself goes to the shell.
class CommandInterpreter : public QObject {
    Q_OBJECT

public:
    CommandInterpreter(DocumentArea& documents, ExternalCommands& commands, MessageLog& log);

    /// What "tw" has set for the last entry of "Set tabwidth".
    int custom_tab_width() const { return custom_tab_width_; }
    /// False, and nothing changes, when there is no such directory.
    bool change_directory(const QString& directory);

public slots:
    void exec_command(const QString& line);

signals:
    void working_directory_changed(const QString& path);

private:
    // These answer whether the line was theirs.
    bool run_search(const QString& line);
    bool run_built_in(const QString& name, const QStringList& arguments);
    bool run_text_command(const QString& name, const QStringList& arguments);
    bool run_comparison(QString name, QStringList arguments);

    DocumentArea& documents_;
    ExternalCommands& commands_;
    MessageLog& log_;
    Comparisons comparisons_;
    int custom_tab_width_ = 0;
};
