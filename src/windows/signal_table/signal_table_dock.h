#pragma once

#include <QDockWidget>

class PnxConfigGroup;
class ZelCanSignalTable;

/// The pane in which a window shows a signal table. It starts hidden and has a close button.
class ZelSignalTableDock : public QDockWidget {
    Q_OBJECT

public:
    ZelSignalTableDock(QWidget* parent, const QString& table_name, bool editable);

    ZelCanSignalTable& table() const { return *table_; }
    void set_owner_caption(const QString& caption);

    /// Whether it is shown, and the widths of the columns, in the group of its window.
    void write_configuration(PnxConfigGroup& group) const;
    void read_configuration(const PnxConfigGroup& group);

signals:
    /// The pane itself was shown or hidden, whether or not its window can be seen.
    void switched(bool shown);

protected:
    bool event(QEvent* event) override;

private:
    ZelCanSignalTable* table_;
};
