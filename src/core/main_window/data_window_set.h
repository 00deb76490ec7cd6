#pragma once

#include <QString>

#include <optional>
#include <vector>

class PnxConfig;
class ZelDataWindow;
class ZelWorkspaceStack;
struct DataWindowType;

/// The menu text or the title of a window type in the user's language.
QString translated_window_text(const QString& text);

/// What the main window does with its data windows as a whole.
class ZelDataWindowSet {
public:
    struct MenuEntry {
        std::optional<int> id; ///< nothing for a window beyond the range of menu ids
        ZelDataWindow* window;
    };

    explicit ZelDataWindowSet(ZelWorkspaceStack& workspaces) : workspaces_(workspaces) {}
    ~ZelDataWindowSet();

    /// False for a type whose one window the program keeps open by itself.
    static bool is_user_creatable(const DataWindowType& type);
    /// Neither hidden nor minimised.
    static bool is_shown(const ZelDataWindow& window);
    /// Null when no window has that menu id.
    static ZelDataWindow* window_by_menu_id(int id);
    /// Minimises a window that is shown, and brings up any other.
    static void toggle(ZelDataWindow& window);

    /// Those of the current workspace, and the detached ones.
    std::vector<MenuEntry> reachable_windows() const;

    void open_default_windows();
    /// Asks the windows whether they may close, up to the first that refuses.
    bool query_close() const;
    /// Deletes all windows and all workspaces but the default one. After a refusal: false, and nothing has changed.
    bool close_all_windows();
    /// The same for the current workspace, unless it is the default one.
    bool delete_current_workspace();

    /// These work on the current workspace.
    void restore_window_states();
    void standard_layout();

    /// Workspace by workspace from the bottom window up, and then the detached windows.
    void write_configuration(PnxConfig& config) const;

private:
    std::vector<ZelDataWindow*> windows_of_current_workspace() const;

    ZelWorkspaceStack& workspaces_;
};
