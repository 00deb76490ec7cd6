#pragma once

#include <QMainWindow>

#include <memory>

class QComboBox;
class QLabel;
class QProcess;
class TvaDiffSet;
class TvaEditorIO;
class TvaSearchDialog;

/// Shows two versions of a text side by side. A top-level window that deletes itself when it is closed.
class TvaDiff : public QMainWindow {
    Q_OBJECT

public:
    TvaDiff();
    ~TvaDiff() override;

    TvaEditorIO& left_editor() const { return *left_.editor; }
    TvaEditorIO& right_editor() const { return *right_.editor; }

public slots:
    /// Reads the set's files at once and keeps nothing of the set. 0, or -1 when it names no left file.
    int set_diffset(const TvaDiffSet* set);
    /// Runs a program that prints a normal diff or an ed script. Without a second file the right text is derived.
    void diff_exec(const QStringList& command, const QString& file, const QString& second_file = {});
    void diff_stop();

    void load();
    void load_file(const QString& path);
    void search();
    void write_config();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Pane {
        QLabel* title = nullptr;
        TvaEditorIO* editor = nullptr;
    };

    Pane add_pane(const QString& title);
    void couple_scrolling(TvaEditorIO* leader, TvaEditorIO* follower);
    void build_menus();
    void build_tool_bar();
    void build_status_bar();
    void window_activated(TvaEditorIO* editor);
    void update_toolbar();
    void display_filename(const QString& path);
    void load_pane(const Pane& pane, const QString& path, const QString& title);
    void show_differences(const TvaDiffSet& set, bool derive_right_text);
    void diff_terminated();

    Pane left_;
    Pane right_;
    TvaEditorIO* active_ = nullptr;
    QComboBox* file_type_ = nullptr;
    TvaSearchDialog* search_dialog_ = nullptr;
    /// The tool buttons, each with the question whether it is enabled.
    std::vector<std::pair<QAction*, bool (*)(const TvaEditorIO&)>> tool_actions_;
    QProcess* process_ = nullptr;
    bool derive_right_text_ = false;
};
