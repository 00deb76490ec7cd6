#include "interfaces/dialogs/dialog_system_settings.h"

#include "ui_dialog_system_settings.h"
#include "widgets/file_field.h"
#include "widgets/help_request.h"
#include "widgets/prompts.h"

ZelDialogSystemSettings::ZelDialogSystemSettings(QWidget* parent, const ZelSystemIf::Settings& settings)
    : QDialog(parent), form_(std::make_unique<Ui::DialogSystemSettingsBase>())
{
    form_->setupUi(this);
    setWindowIcon(QIcon(":/icons/system_interface.svg"));
    script_field_ =
        new FileField(form_->le_script_file, form_->pb_select_script, form_->pb_popup_script, FileFieldKind::script());
    config_field_ = new FileField(form_->le_config_file, form_->pb_select_config, form_->pb_popup_config,
                                  {.caption = tr("Open Configuration File"),
                                   .filter = tr("System Configuration Files (*.system)"),
                                   .editor = companion::text_editor,
                                   .with_preview = false});
    form_->cb_activate->setChecked(settings.active);
    form_->le_script_file->setText(settings.script_file);
    form_->le_config_file->setText(settings.config_file);

    connect(form_->cb_activate, &QCheckBox::toggled, this, &ZelDialogSystemSettings::status_changed);
    for (const QLineEdit* edit : {form_->le_script_file, form_->le_config_file})
        connect(edit, &QLineEdit::textChanged, this, &ZelDialogSystemSettings::status_changed);
    connect(form_->pb_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(form_->pb_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect_help_button(form_->pb_help, "SystemSettingsDialog");
    status_changed();
}

ZelDialogSystemSettings::~ZelDialogSystemSettings() = default;

ZelSystemIf::Settings ZelDialogSystemSettings::settings() const
{
    return {form_->cb_activate->isChecked(), form_->le_script_file->text(), form_->le_config_file->text()};
}

bool ZelDialogSystemSettings::configure(ZelSignalIf& interface, QWidget* parent)
{
    auto& system = dynamic_cast<ZelSystemIf&>(interface);
    ZelDialogSystemSettings dialog(parent, system.settings());
    return run_dialog(dialog) && system.apply_settings(dialog.settings());
}

void ZelDialogSystemSettings::status_changed()
{
    const bool active = form_->cb_activate->isChecked();
    script_field_->set_enabled(active);
    form_->le_config_file->setEnabled(active);
    form_->pb_ok->setEnabled(!active ||
                             (script_field_->is_empty_or_readable() && config_field_->is_empty_or_readable()));
}
