/*
 * Moves an interface's settings into the widgets of a dialog and back. The load methods select the
 * present values, keep those that are not on offer at the moment, and connect the widgets to
 * show_state, which decides what is enabled and whether the dialog can be accepted. A number field
 * takes part in that decision once require_number has registered it. In apply the values are laid
 * over a copy of the interface's settings, passed through store_own_settings and handed over in
 * one call.
 */
#include "can/dialogs/bus_settings_dialog.h"

#include "can/can_if.h"
#include "can/dialogs/database_file_list.h"
#include "can/providers/hw_provider.h"
#include "interfaces/hw_user_names.h"
#include "widgets/file_field.h"
#include "widgets/number_validator.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

namespace {

/// The name of the channel, and the one that the user gave it.
QString channel_label(const CanChannelInfo& channel)
{
    const QString user_name =
        HwUserNames::user_name(bus_kind_name(channel.bus), channel.card_name,
                               HwUserNames::serial_text(channel.serial_number), channel.channel_on_card);
    return user_name.isEmpty() ? channel.name : channel.name + " - " + user_name;
}

/// Selects the entry with that key. One that is not on offer now is added, so that the setting outlasts the dialog.
void select_key(QComboBox& combo, const QString& key)
{
    // The combo box stays at its present entry, which for the channel is the "Not Assigned" one
    // that was added first.
    if (key.isEmpty())
        return;
    // The remark is only in the label. The entry's data is the bare key, so apply stores the same
    // key again.
    if (combo.findData(key) < 0)
        combo.addItem(BusSettingsDialog::tr("%1 (not available)").arg(key), key);
    combo.setCurrentIndex(combo.findData(key));
}

} // namespace

void BusSettingsDialog::load_files(QListWidget* databases, FileButtons database_buttons, FileButtons script_buttons)
{
    databases_ = new DatabaseFileList(databases, database_buttons.select, database_buttons.menu);
    databases_->set_files(interface_.database_files());
    if (const ZelRuntimeHost* host = interface_.host())
        databases_->set_fibex_channels(host->fibex_channels());

    FileFieldKind script = FileFieldKind::script();
    script.filter = tr("Script files (*.sig *.zts);;All files (*)");
    new FileField(widgets_.script, script_buttons.select, script_buttons.menu, script);
    widgets_.script->setText(interface_.script_file());
}

void BusSettingsDialog::load_shared_settings(BitrateRange bitrates)
{
    setWindowTitle(windowTitle() + " - " + interface_.name());
    widgets_.active->setChecked(interface_.is_active());
    load_channels();
    load_partners();
    // Connected after the boxes have their initial state. load_bitrate then ends in show_state, by
    // way of require_number, and sets the widgets for what was loaded.
    for (QAbstractButton* button : {widgets_.active, widgets_.connected})
        connect(button, &QAbstractButton::toggled, this, &BusSettingsDialog::show_state);
    load_bitrate(bitrates);
}

void BusSettingsDialog::load_channels()
{
    ZelCanIf::enumerate(); // finds an adapter that was plugged in since the last start
    // The empty data of this entry is what apply stores as the channel, and it stands for none.
    widgets_.channel->addItem(tr("--- Not Assigned ---"), QString());
    for (const CanChannelInfo& channel : CANhwProvider::channels()) {
        if (channel.bus == interface_.bus())
            widgets_.channel->addItem(channel_label(channel), channel.name);
    }
    select_key(*widgets_.channel, interface_.channel_name());
}

void BusSettingsDialog::load_partners()
{
    for (const ZelCanIf* other : ZelCanIf::can_interfaces()) {
        // An interface that already shares another's receive queue is not offered as a partner,
        // and neither is this one itself.
        if (other != &interface_ && other->settings().connect_to.isEmpty())
            widgets_.partner->addItem(other->name(), other->name());
    }
    const QString& partner = interface_.settings().connect_to;
    select_key(*widgets_.partner, partner);
    widgets_.connected->setChecked(!partner.isEmpty());
}

void BusSettingsDialog::load_bitrate(BitrateRange bitrates)
{
    const int bitrate = interface_.settings().bitrate;
    // The buttons for usual bitrates carry the number in their object names: 500000 looks for
    // "rb_500000b". If there is none, the button for a free number is checked. The number field is
    // filled in both cases.
    QAbstractButton* usual = findChild<QRadioButton*>(QString("rb_%1b").arg(bitrate));
    (usual ? usual : widgets_.other_bitrate_button)->setChecked(true);
    widgets_.other_bitrate->setText(QString::number(bitrate));
    require_number(widgets_.other_bitrate, widgets_.other_bitrate_button, bitrates.minimum, bitrates.maximum);
}

int BusSettingsDialog::bitrate() const
{
    const QAbstractButton* other = widgets_.other_bitrate_button;
    // Reverses the naming used in load_bitrate: "rb_125000b" gives "125000b" after the underscore
    // and 125000 without its last letter. The search covers the radio buttons below the same
    // parent, so one added there needs such a name, or it yields 0 when checked.
    for (const QRadioButton* button : other->parent()->findChildren<QRadioButton*>()) {
        if (button != other && button->isChecked())
            return button->objectName().section('_', 1).chopped(1).toInt();
    }
    return widgets_.other_bitrate->text().toInt();
}

void BusSettingsDialog::require_number(QLineEdit* field, QAbstractButton* button, int minimum, int maximum)
{
    field->setValidator(with_plain_numbers(new QIntValidator(minimum, maximum, field)));
    number_fields_.push_back({field, button});
    connect(field, &QLineEdit::textChanged, this, &BusSettingsDialog::show_state);
    connect(button, &QAbstractButton::toggled, this, &BusSettingsDialog::show_state);
    // Called at once, so that the field and the OK button are right before the first edit.
    show_state();
}

void BusSettingsDialog::show_state()
{
    const bool active = widgets_.active->isChecked();
    // Direct children are enough, since Qt disables what lies inside a disabled widget. The box
    // for the active state stays enabled, or an inactive interface could not be switched on again.
    for (QWidget* widget : widgets_.tabs->widget(0)->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        widget->setEnabled(active || widget == widgets_.active);
    for (int tab = 1; tab < widgets_.tabs->count(); ++tab)
        widgets_.tabs->widget(tab)->setEnabled(active);
    // These follow the loop because it may just have enabled both widgets, and they have further
    // conditions: a partner to choose from, and the checked box.
    widgets_.connected->setEnabled(active && widgets_.partner->count() > 0);
    widgets_.partner->setEnabled(active && widgets_.connected->isChecked());

    bool usable = true;
    for (const auto& [field, button] : number_fields_) {
        field->setEnabled(button->isChecked());
        // A field counts only while its button is checked, so a number out of range behind another
        // choice does not block OK.
        usable = usable && (!button->isChecked() || field->hasAcceptableInput());
    }
    widgets_.ok->setEnabled(usable);
}

void BusSettingsDialog::apply() const
{
    // Starting from a copy keeps the settings that are not set below, such as the protocol, unless
    // store_own_settings changes them.
    CanSettings settings = interface_.settings();
    settings.channel = widgets_.channel->currentData().toString();
    // The partner box may still show a name when the sharing is switched off, so the check box
    // decides whether it is stored.
    settings.connect_to = widgets_.connected->isChecked() ? widgets_.partner->currentData().toString() : QString();
    settings.bitrate = bitrate();
    store_own_settings(settings);
    interface_.apply_configuration(widgets_.active->isChecked(), settings, databases_->files(),
                                   widgets_.script->text());
}
