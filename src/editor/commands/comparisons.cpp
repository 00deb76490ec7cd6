#include "editor/commands/comparisons.h"

#include "base/relative_path.h"
#include "base/utf8.h"
#include "editor/commands/external_commands.h"
#include "editor/commands/message_log.h"
#include "editor/commands/tool_arguments.h"
#include "editor/text/diff_set.h"
#include "editor/view/diff_window.h"
#include "editor/view/editor_io.h"

#include <QDir>
#include <QTemporaryFile>

namespace {

constexpr int max_revisions = 2;
const QString revision_option = "-r";

/// The output is parsed, so it must not follow the user's language or preferences.
PipeCommand plain_command(const QString& program, const QStringList& arguments, const QStringList& files)
{
    PipeCommand command{program, arguments};
    if (!files.isEmpty())
        command.arguments << "--" << files;
    command.environment.insert("LC_ALL", "C");
    command.environment.insert("HGPLAIN", "1");
    return command;
}

QString language_of(const QString& file, const TvaEditorIO* text)
{
    if (text && !text->language_name().isEmpty())
        return text->language_name();
    const SyntaxLanguage* language = syntax_by_extension(QFileInfo(file).suffix());
    return language ? language->name : QString();
}

} // namespace

/// What a "cvs diff" or "hg diff" line asks for.
struct Comparisons::Request {
    /// Each with its "-r".
    QStringList revisions;
    QString file;
    QString language;

    /// Otherwise the working file is one of the two versions.
    bool has_two_revisions() const { return revisions.size() == max_revisions; }
    QString text(const QString& command) const { return (QStringList{command} + revisions << file).join(' '); }
    QString first_version() const { return file + ' ' + revisions.first(); }
};

Comparisons::Comparisons(QWidget& window, ExternalCommands& commands, MessageLog& log)
    : window_(window), commands_(commands), log_(log)
{
}

Comparisons::~Comparisons() = default;

void Comparisons::compare_with_disk(TvaEditorIO& text)
{
    if (!commands_.check_idle() || !create_temporary_file())
        return;
    const QString copy = temporary_file_->fileName();
    log_.print(tr("Saving current text to %1").arg(copy));
    if (text.buffer()->write_lines(copy) != 0) {
        log_.print(tr("Unable to write %1").arg(copy));
        emit log_.show_display();
        end();
        return;
    }

    begin(std::make_unique<TvaDiffSet>(), text.path(), text.language_name());
    set_->set_left_title(tr("%1 (Disk file)").arg(text.path()));
    set_->set_right_file(copy);
    set_->set_right_title(tr("%1 (Editor text)").arg(text.path()));
    log_.print(tr("exec diff %1 %2").arg(text.path(), copy));
    run_diff(plain_command("diff", {}, {text.path(), copy}));
}

void Comparisons::compare_files(const QStringList& names, const TvaEditorIO* text)
{
    const bool with_text = names.size() == 1;
    if ((with_text && !text) || !commands_.check_idle())
        return;
    const QStringList files = with_text ? QStringList{text->path(), names[0]} : names.mid(0, 2);
    begin(std::make_unique<TvaDiffSet>(), files[0], with_text ? text->language_name() : QString());
    set_->set_right_file(QFileInfo(files[1]).absoluteFilePath());
    run_diff(plain_command("diff", {}, files));
}

void Comparisons::compare_cvs(const QStringList& words, const TvaEditorIO* text)
{
    const auto request = read_request(words, text, tr("Invalid CVS command"));
    if (!request)
        return;
    begin(std::make_unique<TvaDiffSet>(!request->has_two_revisions()), request->file, request->language);
    set_->set_command_text(request->text("cvs diff"));
    // "-f" leaves out ~/.cvsrc, which often asks for another format.
    const PipeCommand comparison =
        plain_command("cvs", QStringList{"-f", "diff"} + request->revisions, {request->file});
    if (!request->has_two_revisions()) {
        log_.print(set_->command_text());
        run_diff(comparison);
        return;
    }
    const QString& first = request->revisions.first();
    retrieve_and_compare(request->first_version(), "cvs update -p " + first + ' ' + request->file,
                         plain_command("cvs", {"-f", "update", "-p", first}, {request->file}), comparison);
}

void Comparisons::compare_hg(const QStringList& words, const TvaEditorIO* text)
{
    const auto request = read_request(words, text, tr("Invalid HG command"));
    if (!request)
        return;
    begin(std::make_unique<UnifiedDiffSet>(!request->has_two_revisions()), request->file, request->language);
    set_->set_command_text(request->text("hg diff"));
    const QString file = literal_hg_path(request->file);
    const PipeCommand comparison = plain_command("hg", QStringList{"diff"} + request->revisions, {file});
    if (!request->has_two_revisions()) {
        log_.print(set_->command_text());
        run_diff(comparison);
        return;
    }
    const QString& first = request->revisions.first();
    set_->set_left_title(request->first_version());
    set_->set_right_title(request->file + ' ' + request->revisions.last());
    retrieve_and_compare(request->first_version(), "hg cat " + first + ' ' + request->file,
                         plain_command("hg", {"cat", first}, {file}), comparison);
}

void Comparisons::compare_git(const QString& against, const TvaEditorIO* text)
{
    if (!commands_.check_idle())
        return;
    if (!text) {
        log_.print(tr("Invalid GIT command"));
        emit log_.show_display();
        return;
    }
    const QString file = relative_to_current_directory(text->path());
    const QStringList options = against.isEmpty() ? QStringList() : QStringList{against};
    const QStringList plain_diff{"diff", "--no-color", "--no-ext-diff", "--no-textconv"};
    const PipeCommand comparison = plain_command("git", plain_diff + options, {literal_git_path(file)});

    begin(std::make_unique<UnifiedDiffSet>(true), file, language_of(file, text));
    set_->set_command_text((QStringList{"git diff"} + options << file).join(' '));
    if (against != "--staged") {
        set_->set_right_title(QString("%1 (%2)").arg(file, against.isEmpty() ? tr("staged") : against));
        log_.print(set_->command_text());
        run_diff(comparison);
        return;
    }
    // These differences lead away from the staged text, which need not be that of the working file.
    const QString staged = ":./" + QDir::current().relativeFilePath(file);
    set_->set_left_title(tr("%1 (staged)").arg(file));
    set_->set_right_title(file + " (HEAD)");
    retrieve_and_compare(file + ' ' + against, "git show " + staged,
                         plain_command("git", {"show", "--no-textconv", staged}, {}), comparison);
}

std::optional<Comparisons::Request> Comparisons::read_request(const QStringList& words, const TvaEditorIO* text,
                                                              const QString& complaint)
{
    if (!commands_.check_idle())
        return std::nullopt;
    Request request;
    for (int i = 0; i < words.size(); ++i) {
        const QString& word = words[i];
        if (word == revision_option)
            request.revisions.append(word + words.value(++i));
        else if (word.startsWith(revision_option))
            request.revisions.append(word);
        else if (!word.startsWith('-') && request.file.isEmpty())
            request.file = word;
    }
    const bool from_text = request.file.isEmpty() && text;
    if (from_text)
        request.file = relative_to_current_directory(text->path());
    request.language = language_of(request.file, from_text ? text : nullptr);

    const bool revisions_valid =
        request.revisions.size() <= max_revisions && !request.revisions.contains(revision_option);
    if (revisions_valid && !request.file.isEmpty())
        return request;
    log_.print(complaint);
    emit log_.show_display();
    return std::nullopt;
}

void Comparisons::begin(std::unique_ptr<TvaDiffSet> set, const QString& left_file, const QString& language)
{
    set_ = std::move(set);
    // Absolute, since the current directory may change while the command runs.
    set_->set_left_file(QFileInfo(left_file).absoluteFilePath());
    set_->set_type_name(language);
    had_output_ = false;
}

bool Comparisons::create_temporary_file()
{
    auto file = std::make_unique<QTemporaryFile>(QDir::temp().absoluteFilePath("tvaXXXXXX"));
    if (!file->open()) {
        log_.print(tr("Unable to create a temporary file in %1: %2").arg(QDir::tempPath(), file->errorString()));
        emit log_.show_display();
        return false;
    }
    temporary_file_ = std::move(file);
    return true;
}

/// Fetches the left text into a temporary file first.
void Comparisons::retrieve_and_compare(const QString& what, const QString& retrieval_text, PipeCommand retrieval,
                                       const PipeCommand& comparison)
{
    if (!create_temporary_file()) {
        end();
        return;
    }
    retrieval.output_file = temporary_file_->fileName();
    set_->set_left_file(retrieval.output_file);
    log_.print(tr("Retrieving %1 -> %2").arg(what, retrieval.output_file));
    log_.print(tr("Running %1 > %2").arg(retrieval_text, retrieval.output_file));
    log_.print(set_->command_text());

    const auto retrieved = [this, comparison](int exit_code) {
        log_.print(tr("retrieve command terminated (%1).").arg(exit_code));
        if (exit_code != 0) {
            emit log_.show_display();
            end();
            return;
        }
        log_.print(tr("Running %1").arg(set_->command_text()));
        run_diff(comparison);
    };
    commands_.start(retrieval, {.output = [this](const QByteArrayList& lines) { log_.print_output(lines); },
                                .terminated = retrieved});
}

void Comparisons::run_diff(const PipeCommand& command)
{
    // These two end with 1 when they have found differences.
    const int last_good_code = command.program == "diff" || command.program == "cvs" ? 1 : 0;
    commands_.start(command, {.output = [this](const QByteArrayList& lines) { diff_command_output(lines); },
                              .terminated =
                                  [this, last_good_code](int exit_code) {
                                      diff_command_terminated(exit_code, exit_code >= 0 && exit_code <= last_good_code);
                                  }});
}

void Comparisons::diff_command_output(const QByteArrayList& lines)
{
    had_output_ = true;
    QByteArrayList other_lines;
    for (const QByteArray& line : lines) {
        if (set_->parse_line(as_view(line)) == 0)
            continue;
        take_cvs_title(QFile::decodeName(line));
        other_lines.append(line);
    }
    if (!other_lines.isEmpty())
        log_.print_output(other_lines);
}

/// CVS names the archive and then each revision that it compares. A reverse set has the working file on its left.
void Comparisons::take_cvs_title(const QString& line)
{
    const QString archive_label = "RCS file: ";
    const QString retrieval_label = "retrieving ";
    if (line.startsWith(archive_label)) {
        set_->set_right_title(line.mid(archive_label.size()));
        if (!set_->is_reverse())
            set_->set_left_title(set_->right_title());
    } else if (line.startsWith(retrieval_label + "revision") && !set_->right_title().isEmpty()) {
        const QString revision = ' ' + line.mid(retrieval_label.size());
        if (set_->left_title() == set_->right_title())
            set_->set_left_title(set_->left_title() + revision);
        else
            set_->set_right_title(set_->right_title() + revision);
    }
}

void Comparisons::diff_command_terminated(int exit_code, bool succeeded)
{
    log_.print(tr("diff command terminated (%1).").arg(exit_code));
    if (set_->finish() != 0) {
        log_.print(tr("The output of the diff program breaks off; its last change is not shown."));
        emit log_.show_display();
    }
    // Without records, anything that the program has said is an error or tells of binary files.
    const bool equal = exit_code == 0 && !had_output_;
    if (succeeded && !set_->is_empty()) {
        auto* diff_window = new TvaDiff; // deletes itself when it is closed
        diff_window->show();
        diff_window->set_diffset(set_.get());
    } else if (!equal) {
        emit log_.show_display();
    }
    end();
    if (equal)
        warn_user(&window_, tr("Info"), tr("No differences found !"));
}

void Comparisons::end()
{
    if (temporary_file_)
        log_.print(tr("removing temporary file %1.").arg(temporary_file_->fileName()));
    temporary_file_.reset();
    set_.reset();
}
