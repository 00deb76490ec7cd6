#pragma once

#include <QObject>

#include <optional>

class QAction;
class QMenu;
class QPoint;
class ZelHelpClient;
class ZelMain;
class ZelService;
struct ZelMainActions;

/// Fills the main window's menu bar. The menus that list things are built anew each time they open.
class ZelMainMenus : public QObject {
    Q_OBJECT

public:
    /// `help` may be null.
    ZelMainMenus(ZelMain& main, const ZelMainActions& actions, ZelService& service, ZelHelpClient* help);

    void show_state();
    void display_workspace_context_menu(const QPoint& global_position);

private:
    using Builder = void (ZelMainMenus::*)(QMenu&);

    QMenu* built_on_opening(QMenu* menu, Builder builder);
    void build_file_menu(QMenu& menu);
    void build_reopen_menu(QMenu& menu);
    void build_settings_menu(QMenu& menu);
    void build_service_menu(QMenu& menu);
    void add_interface_menus(QMenu& menu);
    void build_view_menu(QMenu& menu);
    void build_window_menu(QMenu& menu);
    void build_create_window_menu(QMenu& menu);
    void build_help_menu(QMenu& menu);
    void build_language_menu(QMenu& menu);

    /// An entry that shows `text` literally and calls the slot with its id; without an id it is disabled.
    template <class Slot>
    QAction* add_entry(QMenu& menu, QString text, std::optional<int> id, Slot slot);

    ZelMain& main_;
    const ZelMainActions& actions_;
    ZelService& service_;
    ZelHelpClient* help_;
    QMenu* reopen_menu_ = nullptr;
    QMenu* settings_menu_ = nullptr;
};
