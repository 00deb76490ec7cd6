#include "support/gui.h"

#include <QDir>
#include <QLabel>
#include <QTest>

namespace test_support {

bool wait_until(const std::function<bool()>& condition, int time_limit_ms)
{
    const QDeadlineTimer deadline(time_limit_ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(1);
    }
    return true;
}

void screenshot(QWidget& widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("ZEL_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    widget.show();
    QCoreApplication::processEvents();
    QDir().mkpath(folder);
    widget.grab().save(folder + '/' + name + ".png");
}

void screenshot_icon(const QWidget& window, const QString& name)
{
    QLabel icon;
    icon.setPixmap(window.windowIcon().pixmap(48));
    screenshot(icon, name);
}

} // namespace test_support
