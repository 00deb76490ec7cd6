#include "targets/dialogs/dialog_msx_settings.h"

#include "targets/dialogs/channel_table.h"
#include "ui_dialog_msx_settings.h"
#include "widgets/prompts.h"

namespace {

std::array<ChannelModeColumn, 2> msx_modes()
{
    return {ChannelModeColumn{ZelDialogChannelTable::tr("Gain"),
                              [](int) {
                                  return QStringList{"10V", "5V"};
                              }},
            ChannelModeColumn{
                ZelDialogChannelTable::tr("Polarity"), [](int) {
                    return QStringList{ZelDialogChannelTable::tr("Unipolar"), ZelDialogChannelTable::tr("Bipolar")};
                }}};
}

} // namespace

ZelDialogMsxSettings::ZelDialogMsxSettings(QWidget* parent, const MsxSettings& settings)
    : ZelTargetSettingsDialog(parent), form_(std::make_unique<Ui::DialogMsxSettingsBase>()), given_(settings)
{
    form_->setupUi(this);
    delete form_->table_channels;
    table_ = new ZelDialogChannelTable(form_->tab_channels, msx_modes());
    form_->tab_channelsLayout->addWidget(table_);
    form_->tl_remote_port->hide();
    form_->le_remote_port->hide();
    set_up_common({form_->cb_activate, form_->le_script_file, form_->pb_select_script, form_->pb_popup_script,
                   form_->pb_help, form_->pb_ok, form_->pb_cancel},
                  {}, "MsxSettingsDialog", tr("Unable to open file '%1' for reading !\n"), ":/icons/msx_target.svg");

    show_common(settings.active, settings.script_file);
    form_->le_remote_ip->setText(settings.remote_address);
    form_->le_remote_port->setText(QString::number(settings.remote_port));
    show_sample_period(form_->le_sample_rate, settings.sample_interval_us);
    table_->set_channels(settings.channels);
    status_changed();
}

ZelDialogMsxSettings::~ZelDialogMsxSettings() = default;

// What was shown and not edited keeps its exact value.
MsxSettings ZelDialogMsxSettings::settings() const
{
    MsxSettings settings = read_common(given_);
    settings.remote_address = form_->le_remote_ip->text();
    if (form_->le_remote_port->text() != QString::number(given_.remote_port))
        settings.remote_port = port_of(form_->le_remote_port->text());
    settings.sample_interval_us = int(sample_period_us(form_->le_sample_rate, given_.sample_interval_us));
    table_->get_channels(settings.channels);
    return settings;
}

bool ZelDialogMsxSettings::configure(ZelSignalIf& interface, QWidget* parent)
{
    auto& msx = dynamic_cast<ZelMsxIf&>(interface);
    ZelDialogMsxSettings dialog(parent, msx.settings());
    return run_dialog(dialog) && msx.apply_settings(dialog.settings());
}

void ZelDialogMsxSettings::accept()
{
    table_->end_edit();
    if (const QString complaint = table_->check_names(true); !complaint.isEmpty()) {
        show_critical(this, tr("Error"), complaint);
        return;
    }
    ZelTargetSettingsDialog::accept();
}

void ZelDialogMsxSettings::enable_connection(bool active)
{
    form_->le_remote_ip->setEnabled(active);
    form_->le_remote_port->setEnabled(active);
}
