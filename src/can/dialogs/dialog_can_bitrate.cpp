/*
 * Fills the CAN form from the interface's settings and reads it back into a CanSettings. The base
 * class handles the widgets shared with LIN; this class adds the protocol, CAN FD with its data
 * bit rate, and two acceptance filters.
 */
#include "can/dialogs/dialog_can_bitrate.h"

#include "can/can_if.h"
#include "can/dialogs/acceptance_filter_editor.h"
#include "ui_dialog_can_bitrate.h"
#include "widgets/combo_select.h"

namespace {

constexpr int lowest_bitrate = 5000;
constexpr int highest_bitrate = 1'000'000;
constexpr int highest_data_bitrate = 16'000'000;

} // namespace

ZelDialogCANBitrate::ZelDialogCANBitrate(ZelCanIf& interface, QWidget* parent)
    : BusSettingsDialog(interface, parent), ui_(std::make_unique<Ui::DialogCANBitrateBase>())
{
    // Comes first, because it creates the widgets used below.
    set_up_bus_form(*ui_, "CANSettingsDialog", {lowest_bitrate, highest_bitrate});
    const CanSettings& settings = interface.settings();

    ui_->combo_protocol->addItem(tr("*** None ***"));
    ui_->combo_protocol->addItems(ScriptMessageProtocol::names());
    combo_select_text(ui_->combo_protocol, settings.protocol);

    ui_->cb_canfd->setChecked(settings.canfd);
    ui_->le_data_bitrate->setText(QString::number(settings.data_bitrate));
    require_number(ui_->le_data_bitrate, ui_->cb_canfd, lowest_bitrate, highest_data_bitrate);

    standard_filter_ = new AcceptanceFilterEditor(*this, false);
    standard_filter_->set_filter(settings.filter_std);
    extended_filter_ = new AcceptanceFilterEditor(*this, true);
    extended_filter_->set_filter(settings.filter_ext);
}

ZelDialogCANBitrate::~ZelDialogCANBitrate() = default;

void ZelDialogCANBitrate::store_own_settings(CanSettings& settings) const
{
    // Entry 0 is the None text, which is stored as an empty string.
    settings.protocol = ui_->combo_protocol->currentIndex() > 0 ? ui_->combo_protocol->currentText() : QString();
    settings.canfd = ui_->cb_canfd->isChecked();
    // A number that is empty or out of range, possible while CAN FD is off, leaves the former data
    // bit rate in place.
    if (ui_->le_data_bitrate->hasAcceptableInput())
        settings.data_bitrate = ui_->le_data_bitrate->text().toInt();
    settings.filter_std = standard_filter_->filter();
    settings.filter_ext = extended_filter_->filter();
}
