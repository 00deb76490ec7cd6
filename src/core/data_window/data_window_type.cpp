/*
 * Keeps the registry of window types and turns a type name into a window on the screen.
 * `open_data_window` looks the type up, picks a workspace and has the type's factory make the
 * window with that workspace as parent. Only then is the window placed, connected, shown and
 * announced. Every failure is found before placing and gives null.
 */
#include "core/data_window/data_window_type.h"

#include "config/config_group.h"
#include "core/data_window/data_window.h"
#include "core/data_window/window_placement.h"
#include "core/sys_if.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// Being a local static, the list exists as soon as the first caller needs it, even during static
// initialisation. Appending to a deque leaves its elements in place, so pointers from `find`
// survive later registrations.
std::deque<DataWindowType>& type_list()
{
    static std::deque<DataWindowType> list;
    return list;
}

int target_workspace_id(ZelSysHost& host, const DataWindowType& type, const PnxConfigGroup* group)
{
    if (group && !(type.flags & DataWindowType::in_current_workspace)) {
        const int stored_id = group->read_int("workspace_id");
        // A stored id counts only while that workspace exists; otherwise the current one is used.
        if (host.workspace(stored_id))
            return stored_id;
    }
    return host.current_workspace_id();
}

/// A crowded workspace puts a new frame where it overlaps least, which may be all but outside; a small one may not
/// hold the frame at all.
void pull_into_view(QMdiSubWindow& frame, const QMdiArea& workspace)
{
    if (!frame.isVisible() || frame.isMaximized())
        return;
    // Size first, since the room for the position depends on it. In an 800x600 viewport, a
    // 1000x400 frame at (300, 350) shrinks to 800x400, which leaves room 0x200, and moves to (0,
    // 200).
    frame.resize(frame.size().boundedTo(workspace.maximumViewportSize()));
    // A frame's minimum size can keep it larger than the viewport; the lower bound of zero then
    // keeps the range valid for `std::clamp`.
    const QSize room = (workspace.maximumViewportSize() - frame.size()).expandedTo({0, 0});
    frame.move(std::clamp(frame.x(), 0, room.width()), std::clamp(frame.y(), 0, room.height()));
}

} // namespace

void DataWindowType::append(DataWindowType type)
{
    if (!find(type.name))
        type_list().push_back(std::move(type));
}

const std::deque<DataWindowType>& DataWindowType::types()
{
    return type_list();
}

const DataWindowType* DataWindowType::find(const QString& name)
{
    const auto found = std::ranges::find(types(), name, &DataWindowType::name);
    return found == types().end() ? nullptr : &*found;
}

ZelDataWindow* DataWindowType::create_window(const QString& name, const PnxConfigGroup* group, QWidget* parent)
{
    const DataWindowType* type = find(name);
    if (!type || !type->factory)
        return nullptr;
    // Looking for index 1 is enough, because a new window takes the lowest free index of its type.
    if ((type->flags & single_instance) && ZelDataWindow::find_window(name, 1))
        return nullptr;
    return type->factory(group, parent);
}

ZelDataWindow* open_data_window(const QString& type_name, const PnxConfigGroup* group)
{
    ZelSysIf& system = ZelSysIf::global();
    ZelSysHost* host = system.host();
    const DataWindowType* type = DataWindowType::find(type_name);
    if (!host || !type || ZelDataWindow::windows().size() >= ZelDataWindow::most_windows)
        return nullptr;

    const int workspace_id = target_workspace_id(*host, *type, group);
    QMdiArea* workspace = host->workspace(workspace_id);
    ZelDataWindow* window = workspace ? DataWindowType::create_window(type_name, group, workspace) : nullptr;
    if (!window)
        return nullptr;

    ZelWindowPlacement& placement = window->placement();
    if (group && group->read_bool("detached"))
        placement.open_detached(host->main_window());
    else
        placement.open_in(*workspace, workspace_id);
    window->connect_to(host->measurement(), host->notification());
    // Connected after the factory has run, so changes signalled while the configuration was read
    // do not arrive; the emit at the end reports the finished window.
    QObject::connect(window, &ZelDataWindow::configuration_changed, &system, &ZelSysIf::configuration_changed);

    if (!window->is_startup_hidden())
        window->show();
    if (window->is_detached())
        placement.restore_window_state();
    else if (!group)
        pull_into_view(*placement.frame(), *workspace);
    emit window->configuration_changed();
    return window;
}
