/*
 * Treats the open data windows as a group: finds them by menu id, closes them together, arranges
 * them and writes them to the configuration. The list of open windows is the one kept by
 * ZelDataWindow; this code filters it by workspace where needed. Closing takes two passes, first
 * asking every window concerned and then closing, so a refusal changes nothing. Windows already
 * closed by the user can remain as child widgets for a while, which is why the destructor and the
 * writing code tell listed windows from mere children.
 */
#include "core/main_window/data_window_set.h"

#include "core/data_window/data_window.h"
#include "core/data_window/data_window_type.h"
#include "core/data_window/window_placement.h"
#include "core/main_window/menu_ids.h"
#include "core/main_window/standard_layout.h"
#include "core/main_window/tab_bar.h"
#include "core/main_window/workspace.h"
#include "core/main_window/workspace_stack.h"

#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollBar>

#include <algorithm>

namespace {

/// Closing one window may take others with it.
void close_windows(const std::vector<ZelDataWindow*>& windows)
{
    // Copied because closing changes the list that close_all_windows() passes in. A QPointer turns
    // null when its window is deleted, so one that went along with an earlier window is skipped.
    const std::vector<QPointer<ZelDataWindow>> guarded(windows.begin(), windows.end());
    for (const auto& window : guarded) {
        // Each has agreed already, and none may stay behind in another configuration.
        if (window && !window->close_window())
            delete window;
    }
}

} // namespace

// Looks the text up in the context "DataWindowType", so the texts must be marked for translation
// under that name. Without a translation the text comes back unchanged.
QString translated_window_text(const QString& text)
{
    return QCoreApplication::translate("DataWindowType", qUtf8Printable(text));
}

// Needs the workspaces alive, so the set must be destroyed before them. The first loop ends
// because a deleted window leaves the list.
ZelDataWindowSet::~ZelDataWindowSet()
{
    while (!ZelDataWindow::windows().empty())
        delete ZelDataWindow::windows().back();
    // Those that the user has just closed are no longer listed, and wait for the event loop to delete them.
    while (auto* closed = workspaces_.window()->findChild<ZelDataWindow*>())
        delete closed;
}

bool ZelDataWindowSet::is_user_creatable(const DataWindowType& type)
{
    // All three flags together make a type permanent. One that is opened by default and single,
    // but not bound to the current workspace, can still be created by the user.
    constexpr int permanent =
        DataWindowType::opened_by_default | DataWindowType::in_current_workspace | DataWindowType::single_instance;
    return (type.flags & permanent) != permanent;
}

bool ZelDataWindowSet::is_shown(const ZelDataWindow& window)
{
    return window.isVisible() && !window.placement().is_minimized();
}

// Ids stand for positions in the list of open windows, so an id is good only until a window opens
// or closes.
ZelDataWindow* ZelDataWindowSet::window_by_menu_id(int id)
{
    const auto position = menu_id::windows.position(id, ZelDataWindow::windows().size());
    return position ? ZelDataWindow::windows()[*position] : nullptr;
}

// A hidden or minimised window is activated. A shown one is minimised through its frame if it has
// one, otherwise as a window of its own.
void ZelDataWindowSet::toggle(ZelDataWindow& window)
{
    if (!is_shown(window))
        window.placement().activate();
    else if (QMdiSubWindow* frame = window.placement().frame())
        frame->showMinimized();
    else
        window.showMinimized();
}

std::vector<ZelDataWindowSet::MenuEntry> ZelDataWindowSet::reachable_windows() const
{
    std::vector<MenuEntry> entries;
    const auto& windows = ZelDataWindow::windows();
    for (size_t position = 0; position < windows.size(); ++position) {
        // Ids count positions in the whole list, not in this selection. If only the windows at 0
        // and 2 are reachable, they keep the ids of 0 and 2, and window_by_menu_id() finds the
        // right ones.
        if (windows[position]->is_detached() || windows[position]->workspace_id() == workspaces_.current().id())
            entries.push_back({menu_id::windows.id(position), windows[position]});
    }
    return entries;
}

std::vector<ZelDataWindow*> ZelDataWindowSet::windows_of_current_workspace() const
{
    std::vector<ZelDataWindow*> windows = ZelDataWindow::windows();
    std::erase_if(windows, [this](const auto* window) { return window->workspace_id() != workspaces_.current().id(); });
    return windows;
}

void ZelDataWindowSet::open_default_windows()
{
    for (const DataWindowType& type : DataWindowType::types()) {
        if (type.flags & DataWindowType::opened_by_default)
            open_data_window(type.name);
    }
}

bool ZelDataWindowSet::query_close() const
{
    const std::vector<ZelDataWindow*> windows = ZelDataWindow::windows();
    return std::ranges::all_of(windows, &ZelDataWindow::query_close);
}

// If the third window refuses, the first two have only been asked and stay open. The workspaces
// are reset after their windows are gone.
bool ZelDataWindowSet::close_all_windows()
{
    if (!query_close())
        return false;
    close_windows(ZelDataWindow::windows());
    workspaces_.reset();
    return true;
}

// The id is noted before anything closes and used again for the removal. For the default workspace
// the answer is false before any window is asked.
bool ZelDataWindowSet::delete_current_workspace()
{
    const int id = workspaces_.current().id();
    const std::vector<ZelDataWindow*> windows = windows_of_current_workspace();
    if (id == ZelWorkspaceStack::default_id || !std::ranges::all_of(windows, &ZelDataWindow::query_close))
        return false;
    close_windows(windows);
    workspaces_.remove(id);
    return true;
}

void ZelDataWindowSet::restore_window_states()
{
    for (ZelDataWindow* window : windows_of_current_workspace())
        window->placement().restore_window_state();
}

void ZelDataWindowSet::standard_layout()
{
    const std::vector<ZelDataWindow*> windows = windows_of_current_workspace();
    QStringList type_names;
    for (const ZelDataWindow* window : windows) {
        type_names.append(window->type_name());
        // Only a frame in its normal state can be placed.
        if (QMdiSubWindow* frame = window->placement().frame(); !frame->isHidden())
            frame->showNormal();
    }

    ZelWorkspace& workspace = workspaces_.current();
    // Scrolled back to the origin first, since the frames are placed by coordinates that assume an
    // unscrolled workspace.
    workspace.horizontalScrollBar()->setValue(0);
    workspace.verticalScrollBar()->setValue(0);
    const std::vector<QRect> frames = standard_layout_frames(type_names, workspace.size());
    // Rectangles and windows are paired by index, so the layout must give one for each type name,
    // in the same order.
    for (size_t i = 0; i < windows.size(); ++i)
        windows[i]->placement().frame()->setGeometry(frames[i]);
}

void ZelDataWindowSet::write_configuration(PnxConfig& config) const
{
    const auto& open_windows = ZelDataWindow::windows();
    const ZelTabBar& tabs = workspaces_.tab_bar();
    for (int position = 0; position < tabs.count(); ++position) {
        // Qt keeps child widgets in stacking order, so the bottom window is written first. Loading
        // opens windows in file order, which puts the top one last again.
        for (ZelDataWindow* window : workspaces_.find(tabs.id_at(position))->findChildren<ZelDataWindow*>()) {
            // Leaves out windows that are closed but not yet deleted; they are still children of
            // the workspace.
            if (std::ranges::find(open_windows, window) != open_windows.end())
                window->write_configuration(config);
        }
    }
    for (ZelDataWindow* window : open_windows) {
        if (window->is_detached())
            window->write_configuration(config);
    }
}
