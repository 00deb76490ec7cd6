#include "core/application/dialog_options.h"

#include "base/settings.h"
#include "ui_dialog_options.h"
#include "widgets/help_request.h"

ZelDialogOptions::ZelDialogOptions(QWidget* parent) : QDialog(parent)
{
    setObjectName("Preferences");
    Ui::DialogOptionsBase form;
    form.setupUi(this);
    setWindowIcon(QIcon(":/icons/preferences.svg"));
    connect_help_button(form.pb_help, "OptionsDialog");
    connect(form.buttonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(form.buttonCancel, &QPushButton::clicked, this, &QDialog::reject);

    options_ = {
        {form.cb_text_labels, preference::dont_show_toolbutton_labels, true},
        {form.cb_compiler_ok_message, preference::dont_display_compile_ok_message, true},
        {form.cb_disable_memory_optimization, preference::disable_memory_optimization, false},
        {form.cb_disable_splash_window, preference::disable_splash_window, false},
        {form.cb_disable_disclaimer_window, preference::disable_disclaimer_window, false},
    };
    const ZelSettings settings;
    for (const Option& option : options_)
        option.box->setChecked(settings.read_bool(option.key) != option.inverted);
}

void ZelDialogOptions::accept()
{
    ZelSettings settings;
    for (const Option& option : options_) {
        const bool value = option.box->isChecked() != option.inverted;
        if (value != settings.read_bool(option.key))
            settings.write_bool(option.key, value);
    }
    QDialog::accept();
}
