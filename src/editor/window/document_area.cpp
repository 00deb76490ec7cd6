#include "editor/window/document_area.h"

#include "editor/commands/file_reference.h"
#include "editor/view/editor_io.h"
#include "editor/view/editor_settings.h"
#include "editor/window/document_window.h"
#include "editor/window/text_options.h"
#include "platform/document_file.h"

#include <QDir>

namespace {

constexpr int focus_delay_ms = 50;

bool has_wildcards(const QString& name)
{
    return std::ranges::any_of(name, [](QChar c) { return QStringView(u"*?[]").contains(c); });
}

/// The same for all the names that lead to one file.
QString identity_of(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? resolved_path(path) : canonical;
}

} // namespace

QString resolved_path(const QString& name)
{
    const QFileInfo file(name);
    const QString directory = QFileInfo(file.path()).canonicalFilePath();
    return directory.isEmpty() ? file.absoluteFilePath() : QDir(directory).filePath(file.fileName());
}

DocumentArea::DocumentArea(QWidget* parent) : QMdiArea(parent)
{
    focus_timer_.setSingleShot(true);
    focus_timer_.setInterval(focus_delay_ms);
    connect(&focus_timer_, &QTimer::timeout, this, &DocumentArea::focus_chosen_text);
}

DocumentArea::~DocumentArea()
{
    // The texts outlive the members, and pass the focus among them as they go.
    for (const TvaEditorIO* text : findChildren<TvaEditorIO*>())
        text->disconnect(this);
}

void DocumentArea::activate(TvaEditorIO* text)
{
    set_active(text);
    focus_timer_.start();
}

void DocumentArea::set_active(TvaEditorIO* text)
{
    if (std::exchange(active_, text) != text)
        emit active_changed();
}

void DocumentArea::focus_chosen_text()
{
    if (TvaEditorIO* text = active_) {
        setActiveSubWindow(&DocumentWindow::of(*text));
        text->setFocus();
    }
}

TvaEditorIO* DocumentArea::load_file(const QString& name, bool restoring, int tab_width)
{
    if (name.isEmpty())
        return nullptr;
    if (TvaEditorIO* open_text = find_text(name)) {
        activate(open_text);
        return open_text;
    }
    if (!confirm_opening(name))
        return nullptr;

    TvaEditorIO* text = create_text();
    text->load_text(resolved_path(name), tab_width);
    texts_.append(text);
    activate(text);
    if (restoring)
        DocumentWindow::of(*text).show();
    else
        show_new_text(*text);
    emit texts_changed();

    if (!restoring && text->buffer()->file_mode() == FileMode::binary) {
        warn_user(this, tr("Warning"),
                  tr("File `%1` contains NULL bytes or lines in mixed DOS/UNIX mode.\nFile mode is set to BINARY. "
                     "File can NOT be SAVED unless you have changed the file mode !")
                      .arg(name));
    }
    return text;
}

TvaEditorIO* DocumentArea::find_text(const QString& path) const
{
    const auto found =
        std::ranges::find(texts_, identity_of(path), [](const TvaEditorIO* text) { return identity_of(text->path()); });
    return found == texts_.end() ? nullptr : *found;
}

bool DocumentArea::confirm_opening(const QString& name)
{
    const QFileInfo file(name);
    if (!file.exists())
        return !has_wildcards(file.fileName()) && ask_yes_no(this, tr("Open new file `%1` ?").arg(name));
    if (file.isFile() && file.isReadable())
        return true;
    warn_user(this, tr("Error"), tr("Unable to read file `%1`!").arg(name));
    return false;
}

TvaEditorIO* DocumentArea::create_text()
{
    auto* frame = new DocumentWindow;
    addSubWindow(frame);
    TvaEditorIO* text = &frame->text();
    for (const TextOption& option : text_options)
        (text->*option.set)(settings_group("global").read_bool(option.key, option.fallback));

    connect(frame, &DocumentWindow::about_to_close, this, [this] { active_before_closing_ = active_; });
    // QMdiArea cuts all connections from a closing frame to itself, so the frame receives this one.
    connect(frame, &DocumentWindow::closed, frame, [this, text] { window_closed(text); });
    connect(text, &TvaEditorIO::window_activated, this, [this, text] {
        // A choice that still waits for its focus holds against the focus that Qt hands around meanwhile.
        if (!focus_timer_.isActive() && texts_.contains(text))
            set_active(text);
    });
    connect(text, &TvaEditorIO::filename_changed, this, &DocumentArea::texts_changed);
    connect(text, &TvaEditorIO::goto_next_text, this, &DocumentArea::text_next);
    connect(text, &TvaEditorIO::goto_prev_text, this, &DocumentArea::text_prev);
    emit text_created(text);
    return text;
}

void DocumentArea::show_new_text(TvaEditorIO& text)
{
    DocumentWindow& frame = DocumentWindow::of(text);
    frame.resize(window()->width() * 2 / 3, window()->height() * 2 / 3);
    if (settings_group("global").read_bool("open_document_windows_maximized", true))
        frame.showMaximized();
    else
        frame.show();
}

int DocumentArea::load_files(const QString& pattern)
{
    const QFileInfo given(pattern);
    QStringList names{pattern};
    if (!given.exists()) {
        const QDir directory = given.dir();
        if (!directory.exists() || !directory.isReadable()) {
            warn_user(this, tr("Error"), tr("Unable to read directory `%1`!").arg(directory.path()));
            return -1;
        }
        if (has_wildcards(given.fileName())) {
            names.clear();
            for (const QString& name : directory.entryList({given.fileName()}, QDir::Files | QDir::CaseSensitive))
                names.append(directory.filePath(name));
        }
    }

    for (const QString& name : names) {
        const QString path = resolved_path(name);
        if (identity_of(path) == identity_of(editor_settings().filename())) {
            warn_user(this, tr("Warning"),
                      tr("File '%1' is the Tva config file.\n Please do not edit with Tva !!!").arg(path));
        }
        load_file(path);
    }
    return 0;
}

bool DocumentArea::settle_modified_texts()
{
    QList<TvaEditorIO*> discarded;
    for (TvaEditorIO* text : QList(texts_)) {
        if (!text->is_modified())
            continue;
        set_active(text);
        focus_chosen_text();
        const Answer answer = text->ask_to_save();
        if (answer == Answer::cancel || (answer == Answer::yes && text->save_text() != 0))
            return false;
        if (answer == Answer::no)
            discarded.append(text);
    }
    for (TvaEditorIO* text : discarded)
        text->set_close_without_asking(true);
    return true;
}

bool DocumentArea::close_all()
{
    return std::ranges::all_of(QList(texts_),
                               [](const TvaEditorIO* text) { return DocumentWindow::of(*text).close(); });
}

void DocumentArea::window_closed(TvaEditorIO* text)
{
    const int index = texts_.indexOf(text);
    texts_.removeOne(text);
    const int successor = std::max(std::min(index, texts_.size() - 1) - 1, 0);
    activate(active_before_closing_ == text ? texts_.value(successor) : active_before_closing_);
    emit texts_changed();
}

void DocumentArea::new_text()
{
    load_file("unknown.txt");
}

void DocumentArea::load()
{
    for (const QString& name : editor_prompts().pick_files_to_open(this, QDir::currentPath(), syntax_file_filter()))
        load_file(name);
}

void DocumentArea::save()
{
    if (active_)
        active_->save_text();
}

void DocumentArea::save_as()
{
    TvaEditorIO* text = active_;
    const QString name = text ? editor_prompts().pick_file_to_save(this, text->path()) : QString();
    if (name.isEmpty())
        return;
    if (const QFileInfo target(name); target.exists()) {
        if (!ask_yes_no(this, tr("File '%1' already exists !!!\nDo you want to override ?").arg(name), Answer::no))
            return;
        if (!target.isFile() || !platform::is_writable(name)) {
            warn_user(this, tr("Error"), tr("Unable to open file `%1` for writing !").arg(name));
            return;
        }
    }
    text->save_text_as(resolved_path(name));
    emit texts_changed();
}

void DocumentArea::save_all()
{
    for (TvaEditorIO* text : QList(texts_)) {
        // A text in the background has not yet heard of changes to its file, and would overwrite them unseen.
        text->check_file_on_disk();
        // A text that is only being looked at and cannot be saved is no error.
        if (text->is_modified() || text->can_save())
            text->save_text();
    }
}

void DocumentArea::close_text()
{
    if (active_)
        DocumentWindow::of(*active_).close();
}

void DocumentArea::select_text(const QString& path)
{
    if (const auto found = std::ranges::find(texts_, path, &TvaEditorIO::path); found != texts_.end())
        activate(*found);
}

void DocumentArea::activate_neighbour(int step)
{
    if (active_)
        activate(texts_[(texts_.indexOf(active_) + step + texts_.size()) % texts_.size()]);
}

void DocumentArea::move_active(int step)
{
    const int index = texts_.indexOf(active_);
    if (!active_ || !texts_.value(index + step))
        return;
    texts_.move(index, index + step);
    emit texts_changed();
}

void DocumentArea::jump_to_line(int line)
{
    if (!active_ || line < 1)
        return;
    active_->jump_to_line(line);
    activate(active_);
}

void DocumentArea::jump_to_message_line(const QByteArray& line)
{
    const auto reference = extract_filename_and_linenumber(line);
    if (reference && load_files(reference->path) == 0)
        jump_to_line(reference->line);
}
