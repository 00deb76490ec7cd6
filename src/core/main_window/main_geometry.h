#pragma once

#include <QObject>
#include <QRect>
#include <QTimer>

class PnxConfigGroup;
class QMainWindow;
class QWidget;

/// Moves a rectangle that sticks out of the desktop onto it, keeping its size. The top left corner wins.
QRect pull_onto_desktop(QRect rectangle, const QRect& desktop);

/// Stores and restores where the main window stands, how large its workspace is and where its docks are.
class ZelMainGeometry : public QObject {
public:
    /// `workspace` is the widget within the window that is to get its stored size back.
    ZelMainGeometry(QMainWindow& window, const QWidget& workspace);

    void write_configuration(PnxConfigGroup& defaults) const;
    void read_configuration(const PnxConfigGroup& defaults);

private:
    void fit_workspace();

    QMainWindow& window_;
    const QWidget& workspace_;
    QSize stored_workspace_size_;
    QTimer fit_timer_;
};
