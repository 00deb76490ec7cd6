#pragma once

#include "editor/commands/pipe_shell.h"

#include <QCoreApplication>

#include <memory>
#include <optional>

class ExternalCommands;
class MessageLog;
class QTemporaryFile;
class QWidget;
class TvaDiffSet;
class TvaEditorIO;

/// Has diff, CVS, Mercurial or Git compare two versions of a file, and opens a diff window on the result.
///
/// `text` is the active text, or null. It supplies the file and the language that a request does not name.
class Comparisons {
    Q_DECLARE_TR_FUNCTIONS(Comparisons)

public:
    Comparisons(QWidget& window, ExternalCommands& commands, MessageLog& log);
    ~Comparisons();

    void compare_with_disk(TvaEditorIO& text);
    /// A single name is compared with the file of the text.
    void compare_files(const QStringList& names, const TvaEditorIO* text);
    /// The words are up to two revisions, each with "-r", and a file.
    void compare_cvs(const QStringList& words, const TvaEditorIO* text);
    void compare_hg(const QStringList& words, const TvaEditorIO* text);
    /// `against` is empty, "--staged" or a revision.
    void compare_git(const QString& against, const TvaEditorIO* text);

private:
    struct Request;

    std::optional<Request> read_request(const QStringList& words, const TvaEditorIO* text, const QString& complaint);
    void begin(std::unique_ptr<TvaDiffSet> set, const QString& left_file, const QString& language);
    bool create_temporary_file();
    void retrieve_and_compare(const QString& what, const QString& retrieval_text, PipeCommand retrieval,
                              const PipeCommand& comparison);
    void run_diff(const PipeCommand& command);
    void diff_command_output(const QByteArrayList& lines);
    void take_cvs_title(const QString& line);
    void diff_command_terminated(int exit_code, bool succeeded);
    void end();

    QWidget& window_;
    ExternalCommands& commands_;
    MessageLog& log_;

    // The comparison that runs
    std::unique_ptr<TvaDiffSet> set_;
    std::unique_ptr<QTemporaryFile> temporary_file_;
    bool had_output_ = false;
};
