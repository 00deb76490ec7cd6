#include "plugins/dialog_dll_settings.h"

#include "plugins/dll_context.h"
#include "plugins/dll_if.h"
#include "ui_dialog_dll_settings.h"
#include "widgets/file_field.h"
#include "widgets/help_request.h"
#include "widgets/prompts.h"

ZelDialogDllIfSettings::ZelDialogDllIfSettings(QWidget* parent)
    : QDialog(parent), form_(std::make_unique<Ui::DialogDllIfSettingsBase>())
{
    form_->setupUi(this);
    setWindowIcon(QIcon(":/icons/dll_interface.svg"));
    dll_field_ = new FileField(form_->le_dll_file, form_->pb_select_dll, form_->pb_popup_dll,
                               {.caption = tr("Select SLL File"),
                                .filter = tr("DLL Files (*.so *.dll);;All Files (*)"),
                                .editor = companion::text_editor,
                                .with_preview = false,
                                .unreadable_text = tr("Unable to open file `%1` for reading !\n")});
    script_field_ =
        new FileField(form_->le_script_file, form_->pb_select_script, form_->pb_popup_script, FileFieldKind::script());
    form_->cb_activate->setChecked(false);

    connect(form_->cb_activate, &QCheckBox::toggled, this, &ZelDialogDllIfSettings::status_changed);
    for (const QLineEdit* edit : {form_->le_script_file, form_->le_dll_file})
        connect(edit, &QLineEdit::textChanged, this, &ZelDialogDllIfSettings::status_changed);
    connect(dll_field_, &FileField::file_chosen, this, &ZelDialogDllIfSettings::preview_file);
    connect(dll_field_, &FileField::cleared, this, &ZelDialogDllIfSettings::dll_cleared);
    connect(form_->pb_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(form_->pb_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect_help_button(form_->pb_help, "DllSettingsDialog");
    status_changed();
}

ZelDialogDllIfSettings::~ZelDialogDllIfSettings()
{
    close_preview();
}

void ZelDialogDllIfSettings::set_activated(bool active)
{
    form_->cb_activate->setChecked(active);
    status_changed();
}

bool ZelDialogDllIfSettings::is_activated() const
{
    return form_->cb_activate->isChecked();
}

void ZelDialogDllIfSettings::set_script_file(const QString& name)
{
    form_->le_script_file->setText(name);
}

QString ZelDialogDllIfSettings::script_file() const
{
    return form_->le_script_file->text();
}

void ZelDialogDllIfSettings::set_dll_file(const QString& name)
{
    form_->le_dll_file->setText(name);
}

QString ZelDialogDllIfSettings::dll_file() const
{
    return form_->le_dll_file->text();
}

void ZelDialogDllIfSettings::set_properties(const QPropertyList* properties)
{
    form_->property_table->set_properties(properties);
}

void ZelDialogDllIfSettings::get_properties(QPropertyList* properties, bool* changed)
{
    form_->property_table->get_properties(properties, changed);
}

void ZelDialogDllIfSettings::status_changed()
{
    const bool active = form_->cb_activate->isChecked();
    dll_field_->set_enabled(active);
    script_field_->set_enabled(active);
    form_->pb_ok->setEnabled(!active || (dll_field_->is_empty_or_readable() && script_field_->is_empty_or_readable()));
}

void ZelDialogDllIfSettings::close_preview()
{
    if (!preview_)
        return;
    preview_->set_state(ZelDllContext::closing);
    preview_->call_close();
    preview_.reset();
}

void ZelDialogDllIfSettings::preview_file(const QString& name)
{
    // The plug-in that the previous preview opened is closed before the next one opens.
    close_preview();
    preview_ = std::make_unique<ZelDllContext>(nullptr);
    // A copy of its own where the interface has the same file loaded, whose globals the preview must not touch.
    preview_->load(name, true);
    preview_->set_state(ZelDllContext::opening);
    preview_->call_open();
    preview_->set_state(ZelDllContext::open);
    form_->property_table->clear();
    form_->property_table->set_properties(&preview_->properties);
}

void ZelDialogDllIfSettings::dll_cleared()
{
    form_->property_table->clear();
    close_preview();
}

bool ZelDialogDllIfSettings::configure(ZelSignalIf& interface, QWidget* parent)
{
    auto& plugin = dynamic_cast<ZelDllIf&>(interface);
    ZelDialogDllIfSettings dialog(parent);
    dialog.set_activated(plugin.is_active());
    dialog.set_script_file(plugin.script_file());
    dialog.set_dll_file(plugin.dll_file());
    dialog.set_properties(plugin.properties());
    if (!run_dialog(dialog))
        return false;
    // Before the interface loads its plug-in again, which may be the same module.
    dialog.close_preview();
    plugin.apply_settings(dialog.is_activated(), dialog.dll_file(), dialog.script_file(), [&](QPropertyList& list) {
        bool changed = false;
        dialog.get_properties(&list, &changed);
    });
    return true;
}
