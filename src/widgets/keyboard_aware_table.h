#pragma once

#include <QTableWidget>

/// The base of the editable tables: Tab moves between cells, Delete is reported, and F1 is left to the window.
class ZelKeyboardAwareTable : public QTableWidget {
    Q_OBJECT

public:
    explicit ZelKeyboardAwareTable(QWidget* parent = nullptr, const QString& name = {});

    /// Takes what the open cell editor holds, and closes it.
    void end_edit();

signals:
    void delete_key_pressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
