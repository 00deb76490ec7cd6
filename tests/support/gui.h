#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <stdexcept>

namespace test_support {

/// The descendant with that object name; throws, and so fails the test, when there is none.
template <class Child>
Child& child(const QObject& parent, const QString& name = {})
{
    auto* found = parent.findChild<Child*>(name);
    if (!found)
        throw std::runtime_error("no child named " + name.toStdString());
    return *found;
}

/// Runs the event loop until the condition holds. False when it still does not after a generous time.
bool wait_until(const std::function<bool()>& condition, int time_limit_ms = 60'000);

/// Shows the widget and saves its picture as <name>.png, if ZEL_SCREENSHOT_DIR names a folder.
void screenshot(QWidget& widget, const QString& name);
/// Saves the window's icon, drawn 48 pixels wide, as <name>.png in the same way.
void screenshot_icon(const QWidget& window, const QString& name);

} // namespace test_support
