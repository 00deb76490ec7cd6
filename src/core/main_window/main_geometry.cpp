#include "core/main_window/main_geometry.h"

#include "config/config_group.h"

#include <QMainWindow>
#include <QScreen>

namespace {

constexpr QRect default_geometry(50, 50, 750, 550);
/// Stored values beyond these come from a damaged file, and would have the window take gigabytes.
constexpr QSize largest_size(16384, 8192);
constexpr int desktop_margin = 20;
/// The time that the window system and the layouts get to settle.
constexpr int fit_delay_ms = 100;

bool is_plausible(QSize size)
{
    return !size.isEmpty() && size == size.boundedTo(largest_size);
}

int checksum_of(const QByteArray& data)
{
    return qChecksum(data.constData(), static_cast<uint>(data.size()));
}

} // namespace

QRect pull_onto_desktop(QRect rectangle, const QRect& desktop)
{
    const QPoint far_corner(desktop.left() + desktop.width(), desktop.top() + desktop.height());
    if (rectangle.right() > far_corner.x())
        rectangle.moveRight(far_corner.x() - desktop_margin);
    if (rectangle.bottom() > far_corner.y())
        rectangle.moveBottom(far_corner.y() - desktop_margin);
    if (rectangle.left() < desktop.left())
        rectangle.moveLeft(desktop.left() + desktop_margin);
    if (rectangle.top() < desktop.top())
        rectangle.moveTop(desktop.top() + desktop_margin);
    return rectangle;
}

ZelMainGeometry::ZelMainGeometry(QMainWindow& window, const QWidget& workspace) : window_(window), workspace_(workspace)
{
    fit_timer_.setSingleShot(true);
    connect(&fit_timer_, &QTimer::timeout, this, &ZelMainGeometry::fit_workspace);
    window_.setGeometry(default_geometry);
}

void ZelMainGeometry::write_configuration(PnxConfigGroup& defaults) const
{
    const QRect normal = window_.normalGeometry();
    defaults.write_rect("geometry", normal.isValid() ? normal : window_.geometry());
    defaults.write_bool("is_maximized", window_.isMaximized());
    defaults.write_bool("is_minimized", window_.isMinimized());
    defaults.write_int("workspace_width", workspace_.width());
    defaults.write_int("workspace_height", workspace_.height());
    const QByteArray docks = window_.saveState();
    defaults.write_string_twice("main_window_settings", QString::fromLatin1(docks.toBase64()));
    defaults.write_int("main_window_settings_checksum", checksum_of(docks));
}

void ZelMainGeometry::read_configuration(const PnxConfigGroup& defaults)
{
    window_.showNormal();
    const QRect stored = defaults.read_rect("geometry", default_geometry);
    const QRect geometry = is_plausible(stored.size()) ? stored : default_geometry;
    window_.setGeometry(pull_onto_desktop(geometry, window_.screen()->virtualGeometry()));
    // Old files hold the misspelt key.
    if (defaults.read_int("is_maximized", defaults.read_int("is_maximixed", 0)) != 0)
        window_.showMaximized();

    // Qt crashes on some damaged layouts, so it only sees one that is as it was saved.
    const QByteArray docks = QByteArray::fromBase64(defaults.read_string("main_window_settings").toLatin1());
    if (defaults.read_int("main_window_settings_checksum", -1) == checksum_of(docks))
        window_.restoreState(docks);

    stored_workspace_size_ = {defaults.read_int("workspace_width", 0), defaults.read_int("workspace_height", 0)};
    fit_timer_.start(fit_delay_ms);
}

// Another style or font gives the bars around the workspace another height than they had at the save.
void ZelMainGeometry::fit_workspace()
{
    if (!is_plausible(stored_workspace_size_) || window_.isMaximized() || window_.isMinimized())
        return;
    window_.resize(window_.size() + stored_workspace_size_ - workspace_.size());
}
