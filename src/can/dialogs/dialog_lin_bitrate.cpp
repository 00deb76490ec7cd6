/*
 * Fills the LIN form from the interface's settings and reads it back into a CanSettings. Besides
 * the shared bus settings it covers the master or slave role, the enhanced checksum with its list
 * of identifiers, and an extra break length. The checksum list has one row per identifier, in
 * ascending order, and both filling and storing rely on row and identifier being equal.
 */
#include "can/dialogs/dialog_lin_bitrate.h"

#include "can/can_if.h"
#include "ui_dialog_lin_bitrate.h"

namespace {

constexpr int lowest_bitrate = 1000;
constexpr int highest_bitrate = 20'000;
constexpr int longest_extra_break = 255;

} // namespace

ZelDialogLINBitrate::ZelDialogLINBitrate(ZelCanIf& interface, QWidget* parent)
    : BusSettingsDialog(interface, parent), ui_(std::make_unique<Ui::DialogLINBitrateBase>())
{
    set_up_bus_form(*ui_, "LINSettingsDialog", {lowest_bitrate, highest_bitrate});
    const CanSettings& settings = interface.settings();
    (settings.lin_master ? ui_->rb_master : ui_->rb_slave)->setChecked(true);

    load_checksum_ids(interface);
    ui_->cb_enhanced_csum->setChecked(settings.enhanced_checksum);
    // Set by hand because the connection below reports later changes only.
    ui_->lv_enhanced_csum->setEnabled(settings.enhanced_checksum);
    connect(ui_->cb_enhanced_csum, &QCheckBox::toggled, ui_->lv_enhanced_csum, &QWidget::setEnabled);

    ui_->cb_break_length->setChecked(settings.break_length > 0);
    // A stored length of 0 means off; the field then shows 1, the lowest number it accepts.
    ui_->le_break_length->setText(QString::number(std::max(settings.break_length, 1)));
    require_number(ui_->le_break_length, ui_->cb_break_length, 1, longest_extra_break);
}

ZelDialogLINBitrate::~ZelDialogLINBitrate() = default;

void ZelDialogLINBitrate::load_checksum_ids(const ZelCanIf& interface)
{
    QTreeWidget* list = ui_->lv_enhanced_csum;
    for (uint32_t id = 0; id < CanSettings::lin_id_count; ++id) {
        // Identifier 10 reads 10 (0x0a), followed by the message name if the databases have one.
        QString text = QString::asprintf("%u (0x%02x)", id, id);
        if (const CANdbMessage* message = interface.databases().find_message(id))
            text += "  " + QString::fromStdString(message->name());
        auto* item = new QTreeWidgetItem(list, {text});
        item->setCheckState(0, interface.settings().enhanced_checksum_ids[id] ? Qt::Checked : Qt::Unchecked);
    }

    // Checking one of the selected identifiers checks them all.
    connect(list, &QTreeWidget::itemChanged, this, [list](const QTreeWidgetItem* changed) {
        if (!changed->isSelected())
            return;
        // This triggers the handler again for each item that changes, but setting an equal state
        // emits nothing, so it ends.
        for (QTreeWidgetItem* item : list->selectedItems())
            item->setCheckState(0, changed->checkState(0));
    });
}

void ZelDialogLINBitrate::store_own_settings(CanSettings& settings) const
{
    settings.lin_master = ui_->rb_master->isChecked();
    settings.enhanced_checksum = ui_->cb_enhanced_csum->isChecked();
    for (std::size_t id = 0; id < CanSettings::lin_id_count; ++id)
        settings.enhanced_checksum_ids[id] = ui_->lv_enhanced_csum->topLevelItem(int(id))->checkState(0) == Qt::Checked;
    settings.break_length = ui_->cb_break_length->isChecked() ? ui_->le_break_length->text().toInt() : 0;
}
