#pragma once

#include <QDialog>

#include <memory>

class PnxConfig;
class PnxConfigGroup;

namespace Ui {
class ConfigForm;
}

/// Edits the group "global" of the settings.
class TvaConfigDialog : public QDialog {
    Q_OBJECT

public:
    explicit TvaConfigDialog(QWidget* parent = nullptr);
    ~TvaConfigDialog() override;

public slots:
    void apply_clicked();
    /// Texts that are open keep their settings until "Apply".
    void ok_clicked();
    void update_state();
    /// Fills the dialog from the settings, which must outlive it.
    void setup(PnxConfig* settings);
    /// False without settings.
    bool save_settings();

signals:
    void config_changed();

private:
    void show_wheel_settings(const PnxConfigGroup& global);
    void show_backup_settings(const PnxConfigGroup& global);
    void save_wheel_settings(PnxConfigGroup& global) const;
    void save_backup_settings(PnxConfigGroup& global) const;

    std::unique_ptr<Ui::ConfigForm> ui_;
    PnxConfig* settings_ = nullptr;
};
