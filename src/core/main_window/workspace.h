#pragma once

#include <QMdiArea>

/// The area that holds the data windows of one workspace.
class ZelWorkspace : public QMdiArea {
    Q_OBJECT

public:
    ZelWorkspace(int id, QWidget* parent);

    /// Saved in the configuration, and stored in each window of the workspace.
    int id() const { return id_; }

signals:
    /// On the background.
    void right_button_pressed(const QPoint& global_position);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    int id_;
};
