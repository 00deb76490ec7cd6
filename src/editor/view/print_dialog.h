#pragma once

#include <QDialog>

#include <memory>

class PnxConfig;

namespace Ui {
class PrintForm;
}

/// Edits the group "printer" of the settings.
class TvaPrintDialog : public QDialog {
    Q_OBJECT

public:
    explicit TvaPrintDialog(QWidget* parent = nullptr);
    ~TvaPrintDialog() override;

    /// Fills the dialog from the settings, which must outlive it.
    void setup(PnxConfig* settings);
    /// False without settings.
    bool save();

public slots:
    void slot_ok();
    void slot_cancel();
    void slot_apply();
    void slot_wrap_long_lines();

private:
    std::unique_ptr<Ui::PrintForm> ui_;
    PnxConfig* settings_ = nullptr;
};
