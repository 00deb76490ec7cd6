#pragma once

#include "editor/commands/command_interpreter.h"
#include "editor/commands/external_commands.h"
#include "editor/commands/message_log.h"
#include "editor/window/context_menus.h"

#include <QMainWindow>
#include <QTimer>

class EditorStatusBar;
class QComboBox;
class QShortcut;
class SearchDialogBase;
class TvaCommandLine;
class TvaConfigDialog;
class TvaDocumentList;
class TvaPrintDialog;
class TvaSearchDialog;
class TvaSearchReplaceDialog;

/// The editor's main window: the workspace with the document list beside it and the message window below.
class TvaMain : public QMainWindow {
    Q_OBJECT

public:
    TvaMain();
    ~TvaMain() override;

    DocumentArea& documents() const { return *documents_; }
    TvaEditorIO& message_window() const { return *message_window_; }

    /// Brings back the working directory, the geometry and the texts of the last run.
    void restore_session();
    /// Ends the editor as a quit does, but asks nothing, as on a logout or a kill: a question under way is cancelled,
    /// every text closes with its changes unsaved, and the session is stored.
    void close_unasked();

public slots:
    void read_configuration();
    void show_document_list();
    /// Hides it when it is visible.
    void show_message_window();
    void search();
    void search_replace();
    void print();
    void printer_setup();
    void show_config_dialog();
    void about();
    void save_config_in_working_directory();
    void toggle_text_command_line();

signals:
    /// The session is stored and the program may end.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    using TextRule = bool (*)(const TvaEditorIO&);

    /// Which widget takes an editing command of the menus and the tool bar.
    enum class Target { active_text, focused_text, focused_text_or_messages };

    void build_layout();
    void connect_document_list();
    void connect_message_window();
    void connect_commands();
    void connect_text(TvaEditorIO* text);
    void connect_search(SearchDialogBase& dialog);
    void store_layout() const;
    void check_active_file();
    void send_command(const char* command, Target target);
    void update_document_list();
    void update_text_state();

    // In main_window_bars.cpp
    void build_file_menu();
    void build_edit_menus();
    void build_options_menu();
    void build_window_menu();
    void build_tool_bar();
    void add_tool_bar_fields(QToolBar& bar);
    void enable_when(QAction* action, TextRule rule);
    void bind_command(QAction* action, const char* command, Target target, TextRule rule);
    void update_actions();
    void update_window_menu(QMenu& menu);

    DocumentArea* documents_;
    TvaDocumentList* document_list_;
    TvaEditorIO* message_window_;
    EditorStatusBar* status_bar_;
    TvaCommandLine* command_line_;

    MessageLog log_;
    ExternalCommands commands_;
    CommandInterpreter interpreter_;
    ContextMenus context_menus_;
    QTimer file_check_timer_;
    QString caption_;
    bool closing_unasked_ = false;

    /// Without a text these actions are disabled.
    std::vector<std::pair<QAction*, TextRule>> action_rules_;
    QList<QAction*> listed_texts_;
    QAction* next_text_ = nullptr;
    QAction* previous_text_ = nullptr;
    QAction* stop_command_ = nullptr;
    QShortcut* command_line_key_ = nullptr;
    QComboBox* file_type_ = nullptr;
    QComboBox* file_mode_ = nullptr;

    // Made on first use
    TvaSearchDialog* search_dialog_ = nullptr;
    TvaSearchReplaceDialog* replace_dialog_ = nullptr;
    TvaPrintDialog* print_dialog_ = nullptr;
    TvaConfigDialog* config_dialog_ = nullptr;
};
