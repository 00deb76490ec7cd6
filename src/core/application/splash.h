#pragma once

#include <QWidget>

/// The picture that is shown while the main window is being built. It deletes itself when it closes.
class Splash : public QWidget {
    Q_OBJECT

public:
    /// Centred on the primary screen.
    Splash();

    /// Closes it after that time, or as soon as the mouse moves over it.
    void close_after(int milliseconds);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool armed_ = false;
};
