#pragma once

#include "windows/action_table/action_window.h"

/// The replay window: each row plays a log file back onto one or two interfaces.
class ZelCanReplay : public ZelActionWindow {
    Q_OBJECT

public:
    explicit ZelCanReplay(QWidget* parent = nullptr);

    /// Asks for a file. Its row is on the first CAN interface and endless, with 10 ms between frames.
    void add_message() override;
    void rebase_file_paths(const QString& old_directory, const QString& new_directory) override;

private:
    static Layout table_layout();
    void set_editors();
    std::unique_ptr<ZelActionRow> create_row() override;
    void double_clicked(int row, int column);
};

/// Adds the window type "CanReplay".
void register_replay_window();
