/*
 * Extends the shared bus settings with the CAN form's protocol, CAN FD and acceptance filter
 * settings.
 */
#pragma once

#include "can/dialogs/bus_settings_dialog.h"

#include <memory>

class AcceptanceFilterEditor;

namespace Ui {
class DialogCANBitrateBase;
}

/// The configuration dialog of a CAN interface.
class ZelDialogCANBitrate final : public BusSettingsDialog {
    Q_OBJECT

public:
    explicit ZelDialogCANBitrate(ZelCanIf& interface, QWidget* parent = nullptr);
    // Defined where the form class is complete, which deleting through ui_ requires.
    ~ZelDialogCANBitrate() override;

private:
    void store_own_settings(CanSettings& settings) const override;

    std::unique_ptr<Ui::DialogCANBitrateBase> ui_;
    AcceptanceFilterEditor* standard_filter_;
    AcceptanceFilterEditor* extended_filter_;
};
