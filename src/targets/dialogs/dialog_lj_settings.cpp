/*
 * Edits the settings of an LJ interface: the device, the sample period, the script and the table
 * of inputs. The constructor fills the controls from the settings, `accept` keeps the dialog open
 * until the input names pass the check, and `settings` lays the controls' contents over a copy of
 * what the interface has. The interface itself changes only in `configure`, after confirmation.
 */
#include "targets/dialogs/dialog_lj_settings.h"

#include "targets/dialogs/channel_table.h"
#include "targets/lj_driver.h"
#include "ui_dialog_lj_settings.h"
#include "widgets/combo_select.h"
#include "widgets/prompts.h"

namespace {

std::array<ChannelModeColumn, 2> lj_modes()
{
    return {ChannelModeColumn{ZelDialogLjSettings::tr("OP-Mode"),
                              [](int) {
                                  // The position in this list is what the settings store, so a new
                                  // order would change the meaning of stored modes.
                                  return QStringList{"AIN", "DIGITAL-OUT", "DIGITAL-IN"};
                              }},
            ChannelModeColumn{ZelDialogLjSettings::tr("AIN-Mode"), [](int row) {
                                  // Choice 0 is SE, 1 the range, which differs for the first four
                                  // inputs, and from 2 on come the reference inputs: 5 is
                                  // REF-AIN03.
                                  QStringList modes{ZelDialogLjSettings::tr("SE"),
                                                    row < 4 ? ZelDialogLjSettings::tr("-10 ... +20V")
                                                            : ZelDialogLjSettings::tr(" 0 ... 3.6V")};
                                  for (int input = 0; input < device_channel_count; ++input)
                                      modes.append(ZelDialogLjSettings::tr("REF-AIN%1").arg(input, 2, 10, QChar('0')));
                                  return modes;
                              }}};
}

} // namespace

ZelDialogLjSettings::ZelDialogLjSettings(QWidget* parent, const LjSettings& settings, const QStringList& devices)
    : ZelTargetSettingsDialog(parent), form_(std::make_unique<Ui::DialogLjSettingsBase>())
{
    form_->setupUi(this);
    table_ = new ZelDialogChannelTable(form_->tab_channels, lj_modes());
    table_->setObjectName("table_channels");
    form_->tab_channelsLayout->addWidget(table_);
    set_up_common({form_->cb_activate, form_->le_script_file, form_->pb_select_script, form_->pb_popup_script,
                   form_->pb_help, form_->pb_ok, form_->pb_cancel},
                  {.remote_ip = nullptr, .remote_port = nullptr, .remote_flag = nullptr}, "LjSettingsDialog", {},
                  ":/icons/lj_target.svg");
    // The list has to be filled before `show_device`, which searches it. Adding to an empty box
    // also makes Qt select the first entry.
    form_->combo_device->addItems(devices);
    form_->cb_activate->setChecked(settings.active);
    form_->le_script_file->setText(settings.script_file);
    show_device(settings.device_name, settings.device_user_name);
    show_sample_period(form_->le_sample_rate, settings.sample_rate_us);
    table_->set_channels(settings.channels);
    status_changed();
}

ZelDialogLjSettings::~ZelDialogLjSettings() = default;

// The configured device stays chosen when it is unplugged: it is listed even though the driver does not name it. A
// name without a serial number, as a new interface has, chooses no device, and the first one found is shown.
void ZelDialogLjSettings::show_device(const QString& device_name, const QString& user_name)
{
    QComboBox* combo = form_->combo_device;
    // The user name is tried first, so an entry that carries it is chosen even if its device name
    // is a different one.
    if (!user_name.isEmpty() && combo_select_suffix(combo, " [" + user_name + "]") == 0)
        return;
    for (int index = 0; index < combo->count(); ++index) {
        if (split_device(combo->itemText(index)).first == device_name) {
            combo->setCurrentIndex(index);
            return;
        }
    }
    if (device_name.size() <= 3)
        return;
    // Built in the form that `split_device` takes apart, so that `settings` gets both names back.
    combo->addItem(user_name.isEmpty() ? device_name : device_name + " [" + user_name + "]");
    combo->setCurrentIndex(combo->count() - 1);
}

// Splits an entry at the first " [": for "ABC123 [pump]", 13 characters long with the bracket part
// starting at 6, it returns 6 characters from the left and 13 - 6 - 3 = 4 from position 8, "pump".
// An entry without a closing bracket at its end is a device name as a whole.
std::pair<QString, QString> ZelDialogLjSettings::split_device(const QString& entry)
{
    const int open = entry.indexOf(" [");
    if (open < 0 || !entry.endsWith(']'))
        return {entry, {}};
    return {entry.left(open), entry.mid(open + 2, entry.size() - open - 3)};
}

// `given` is a copy, so whatever the dialog has no control for passes through unchanged.
LjSettings ZelDialogLjSettings::settings(LjSettings given) const
{
    given.active = form_->cb_activate->isChecked();
    given.script_file = form_->le_script_file->text();
    std::tie(given.device_name, given.device_user_name) = split_device(form_->combo_device->currentText());
    given.sample_rate_us = uint32_t(sample_period_us(form_->le_sample_rate, given.sample_rate_us));
    table_->get_channels(given.channels);
    return given;
}

bool ZelDialogLjSettings::configure(ZelSignalIf& interface, QWidget* parent)
{
    auto& lj = dynamic_cast<ZelLjIf&>(interface);
    ZelDialogLjSettings dialog(parent, lj.settings(), lj_names::device_list(true));
    // The settings are read only if the dialog was confirmed, and are laid over those the
    // interface has at that moment.
    return run_dialog(dialog) && lj.apply_settings(dialog.settings(lj.settings()));
}

void ZelDialogLjSettings::accept()
{
    // Commits a cell still being edited; otherwise the check, and later `settings`, would see its
    // old text.
    table_->end_edit();
    if (const QString complaint = table_->check_names(true); !complaint.isEmpty()) {
        show_critical(this, tr("Error"), complaint);
        return;
    }
    QDialog::accept();
}

void ZelDialogLjSettings::enable_connection(bool active)
{
    form_->combo_device->setEnabled(active);
}
