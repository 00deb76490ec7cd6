#pragma once

#include <QLineEdit>

/// The field in which the user types commands, with a history on the Up and Down keys.
class TvaCommandLine : public QLineEdit {
    Q_OBJECT

public:
    explicit TvaCommandLine(QWidget* parent = nullptr);

signals:
    void command_valid(const QString& command);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    static constexpr int no_entry = -1;

    void enter_command();
    void show_entry(int index);

    QStringList history_;
    int current_ = no_entry;
};
