/*
 * Extends the shared bus settings with the LIN form's role, checksum and break settings.
 */
#pragma once

#include "can/dialogs/bus_settings_dialog.h"

#include <memory>

namespace Ui {
class DialogLINBitrateBase;
}

/// The configuration dialog of a LIN interface.
class ZelDialogLINBitrate final : public BusSettingsDialog {
    Q_OBJECT

public:
    explicit ZelDialogLINBitrate(ZelCanIf& interface, QWidget* parent = nullptr);
    ~ZelDialogLINBitrate() override;

private:
    // Adds one row per identifier; must run once, on an empty list.
    void load_checksum_ids(const ZelCanIf& interface);
    void store_own_settings(CanSettings& settings) const override;

    std::unique_ptr<Ui::DialogLINBitrateBase> ui_;
};
