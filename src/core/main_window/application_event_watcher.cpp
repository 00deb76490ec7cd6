#include "core/main_window/application_event_watcher.h"

#include "base/key_code.h"
#include "interfaces/global_accel.h"
#include "widgets/select_key.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>

namespace {

bool is_text_field(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const ZelSelectKey*>(widget);
}

/// A key that nobody accepts passes through all parents of its receiver, and must be dispatched only once.
const QWidget* first_key_receiver()
{
    const QWidget* focus = QApplication::focusWidget();
    return focus ? focus : QApplication::activeWindow();
}

} // namespace

ZelApplicationEventWatcher::ZelApplicationEventWatcher()
{
    qApp->installEventFilter(this);
}

bool ZelApplicationEventWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !global_accel().is_enabled())
        return false;
    // Or the Escape that closes a menu or a list, or leaves the menu bar, would stop the measurement.
    if (QApplication::activePopupWidget() || qobject_cast<const QMenuBar*>(QApplication::focusWidget()))
        return false;
    const QWidget* receiver = first_key_receiver();
    if (watched != receiver || is_text_field(receiver))
        return false;

    const auto& press = static_cast<const QKeyEvent&>(*event);
    const uint32_t code = key_code::from_qt(press.key(), press.modifiers());
    return code != 0 && global_accel().dispatch(code);
}
