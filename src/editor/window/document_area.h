#pragma once

#include "editor/text/tabs.h"

#include <QMdiArea>
#include <QTimer>

class TvaEditorIO;

/// The absolute path of a name as it is meant now, whatever the current directory is later.
QString resolved_path(const QString& name);

/// The workspace: it opens, orders, saves and closes the texts, and knows the active one.
class DocumentArea : public QMdiArea {
    Q_OBJECT

public:
    explicit DocumentArea(QWidget* parent = nullptr);
    ~DocumentArea() override;

    const QList<TvaEditorIO*>& texts() const { return texts_; }
    /// Null only when no text is open.
    TvaEditorIO* active() const { return active_; }
    /// The text gets the focus a moment later, when the click or dialog that led here is done with it.
    void activate(TvaEditorIO* text);

    /// Activates the text of a file that is open already. Null when nothing was opened.
    TvaEditorIO* load_file(const QString& name, bool restoring = false, int tab_width = default_tab_width);
    /// Opens a file, or all that match a wildcard pattern. 0, or -1 when the directory cannot be listed.
    int load_files(const QString& pattern);

    /// Asks about every modified text, so that closing asks no more. False when the user cancels or a save fails.
    bool settle_modified_texts();
    /// False when a text refuses.
    bool close_all();

public slots:
    void new_text();
    void load();
    void save();
    void save_as();
    void save_all();
    void close_text();
    void select_text(const QString& path);
    void text_next() { activate_neighbour(1); }
    void text_prev() { activate_neighbour(-1); }
    void text_up() { move_active(-1); }
    void text_down() { move_active(1); }
    /// Moves the active text to a line of its file and gives it the focus; nothing for a number below 1.
    void jump_to_line(int line);
    /// Opens the file that a line such as a compiler message names, at the place named.
    void jump_to_message_line(const QByteArray& line);

signals:
    /// Before the file is loaded.
    void text_created(TvaEditorIO* text);
    /// A text was opened, closed, moved or renamed.
    void texts_changed();
    void active_changed();

private:
    TvaEditorIO* find_text(const QString& path) const;
    bool confirm_opening(const QString& name);
    TvaEditorIO* create_text();
    void show_new_text(TvaEditorIO& text);
    void set_active(TvaEditorIO* text);
    void focus_chosen_text();
    void window_closed(TvaEditorIO* text);
    void activate_neighbour(int step);
    void move_active(int step);

    QList<TvaEditorIO*> texts_;
    TvaEditorIO* active_ = nullptr;
    TvaEditorIO* active_before_closing_ = nullptr;
    QTimer focus_timer_;
};
