#pragma once

#include "windows/action_table/action_row.h"
#include "windows/replay/can_replay_file.h"

/// A row of the replay window: a log file, its one or two channels, its timing and what happens at its end.
class ReplayRow final : public ZelActionRow {
    Q_OBJECT

public:
    enum Column { channel2_column = 1, file_column, timing_column, mode_column, progress_column };
    /// The numbers are stored in configurations. Any other one acts as `one_shot`.
    enum Mode { endless = 1, one_shot = 2 };

    ReplayRow();

    CanReplayFile& file() const { return static_cast<CanReplayFile&>(job()); }

    QString text(int column) const override;
    static QString timing_text(int timing);
    static QString mode_text(int mode);

    void set_filename(const QString& filename);
    /// A text that is neither a number nor a named timing gives 0, which keeps the file's gaps.
    void set_timing_text(const QString& text);
    void set_mode(int mode);
    void replace_interface(const QString& name, ZelCanIf* replacement) override;

    void write_configuration(PnxConfigGroup& group) const override;
    void read_configuration(const PnxConfigGroup& group) override;

private:
    QString filename_; ///< as chosen or stored
    int mode_ = one_shot;
};
