#include "targets/dialogs/dialog_usb_settings.h"

#include "ui_dialog_usb_settings.h"
#include "widgets/prompts.h"

ZelDialogUsbSettings::ZelDialogUsbSettings(QWidget* parent, const UsbSettings& settings, const QStringList& devices)
    : ZelTargetSettingsDialog(parent), form_(std::make_unique<Ui::DialogUsbSettingsBase>())
{
    form_->setupUi(this);
    set_up_common({form_->cb_activate, form_->le_script_file, form_->pb_select_script, form_->pb_popup_script,
                   form_->pb_help, form_->pb_ok, form_->pb_cancel},
                  {}, "UsbSettingsDialog", tr("Unable to open file `%1` for reading !\n"), ":/icons/usb_target.svg");
    form_->combo_device->addItems(devices);
    if (!settings.device_name.isEmpty() && !devices.contains(settings.device_name))
        form_->combo_device->addItem(settings.device_name);
    form_->combo_device->setCurrentIndex(form_->combo_device->findText(settings.device_name));
    show_common(settings.active, settings.script_file);
    status_changed();
}

ZelDialogUsbSettings::~ZelDialogUsbSettings() = default;

UsbSettings ZelDialogUsbSettings::settings() const
{
    UsbSettings settings = read_common(UsbSettings{});
    settings.device_name = form_->combo_device->currentText();
    return settings;
}

bool ZelDialogUsbSettings::configure(ZelSignalIf& interface, QWidget* parent)
{
    auto& usb = dynamic_cast<ZelUsbIf&>(interface);
    ZelDialogUsbSettings dialog(parent, usb.settings(), usb.device_names());
    return run_dialog(dialog) && usb.apply_settings(dialog.settings());
}

void ZelDialogUsbSettings::enable_connection(bool active)
{
    form_->combo_device->setEnabled(active);
}
