#pragma once

#include <QObject>

/// While it lives it offers the key presses of all windows to the global accelerators, except those in text fields
/// and open menus.
class ZelApplicationEventWatcher : public QObject {
public:
    ZelApplicationEventWatcher();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
