#include "interfaces/dialogs/dialog_serial_settings.h"

#include "ui_dialog_serial_settings.h"
#include "widgets/combo_select.h"
#include "widgets/file_field.h"
#include "widgets/help_request.h"
#include "widgets/prompts.h"

#include <QButtonGroup>

namespace {

using platform::SerialSettings;

constexpr int com_port_count = 20;

/// Checks the button for the value, or else the first one.
QButtonGroup* choice_of(QObject* parent, std::initializer_list<std::pair<QAbstractButton*, int>> buttons, int value)
{
    auto* group = new QButtonGroup(parent);
    for (const auto& [button, id] : buttons) {
        group->addButton(button, id);
        if (id == value || button == buttons.begin()->first)
            button->setChecked(true);
    }
    return group;
}

/// A value that the list lacks is added, so that OK keeps it.
void select_or_add(QComboBox* combo, const QString& text)
{
    if (combo->findText(text) < 0)
        combo->addItem(text);
    combo_select_text(combo, text);
}

} // namespace

ZelDialogSerialSettings::ZelDialogSerialSettings(QWidget* parent, const SerialIfSettings& settings)
    : QDialog(parent), given_(settings), form_(std::make_unique<Ui::DialogTargetSettingsBase>())
{
    form_->setupUi(this);
    setWindowIcon(QIcon(":/icons/serial_port.svg"));
    make_file_fields();
    form_->cb_activate->setChecked(settings.active);
    form_->le_script_file->setText(settings.script_file);
    show_line();
    show_target();

    connect(form_->cb_activate, &QCheckBox::toggled, this, &ZelDialogSerialSettings::status_changed);
    connect(form_->le_script_file, &QLineEdit::textChanged, this, &ZelDialogSerialSettings::status_changed);
    connect(form_->pb_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(form_->pb_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect_help_button(form_->pb_help, "SerialSettingsDialog");
    status_changed();
}

ZelDialogSerialSettings::~ZelDialogSerialSettings() = default;

SerialIfSettings ZelDialogSerialSettings::settings() const
{
    SerialIfSettings chosen = given_;
    chosen.active = form_->cb_activate->isChecked();
    chosen.script_file = form_->le_script_file->text();
    chosen.line.port = form_->cbox_port->currentText();
    chosen.line.bit_rate = form_->cbox_bitrate->currentText().toInt();
    chosen.line.parity = parity_->checkedId();
    chosen.line.character_size = character_size_->checkedId();
    // One and a half stop bits show as "One", and stay unless the user chooses "Two".
    if (const bool two = form_->rb_sb_two->isChecked(); two != (given_.line.stop_bits == 2))
        chosen.line.stop_bits = two ? 2 : 1;
    if (chosen.target) {
        chosen.target = {.use_kline = form_->rb_ct_kline->isChecked(),
                         .motorola = form_->rb_bo_motorola->isChecked(),
                         .db_file = form_->le_db_file->text(),
                         .map_file = form_->le_map_file->text()};
    }
    return chosen;
}

bool ZelDialogSerialSettings::configure(ZelSignalIf& interface, QWidget* parent)
{
    auto& serial = dynamic_cast<ZelSerialIf&>(interface);
    ZelDialogSerialSettings dialog(parent, serial.settings());
    return run_dialog(dialog) && serial.apply_settings(dialog.settings());
}

void ZelDialogSerialSettings::make_file_fields()
{
    const auto add = [this](QLineEdit* edit, QAbstractButton* select, QAbstractButton* menu, FileFieldKind kind) {
        kind.unreadable_text = tr("Unable to open file `%1` for reading !\n");
        file_fields_.push_back(new FileField(edit, select, menu, kind));
    };
    add(form_->le_script_file, form_->pb_select_script_file, form_->pb_popup_script, FileFieldKind::script());
    add(form_->le_db_file, form_->pb_select_db_file, form_->pb_popup_db,
        {tr("Select Signal Database File"), tr("Signal files (*.sdb);;All files (*)"),
         companion::signal_database_editor});
    add(form_->le_map_file, form_->pb_select_map_file, form_->pb_popup_map,
        {tr("Select Map File"), tr("Map files (*.map);;All files (*)")});
}

void ZelDialogSerialSettings::show_line()
{
    const SerialSettings& line = given_.line;
    for (int number = 1; number <= com_port_count; ++number)
        form_->cbox_port->addItem(QString("COM%1").arg(number));
    form_->cbox_port->addItems(platform::usb_serial_devices());
    select_or_add(form_->cbox_port, line.port);
    select_or_add(form_->cbox_bitrate, QString::number(line.bit_rate));

    (line.stop_bits == 2 ? form_->rb_sb_two : form_->rb_sb_one)->setChecked(true);
    parity_ = choice_of(this,
                        {{form_->rb_par_none, SerialSettings::no_parity},
                         {form_->rb_par_even, SerialSettings::even_parity},
                         {form_->rb_par_odd, SerialSettings::odd_parity}},
                        line.parity);
    character_size_ =
        choice_of(this, {{form_->rb_cs_8, 8}, {form_->rb_cs_7, 7}, {form_->rb_cs_6, 6}, {form_->rb_cs_5, 5}},
                  line.character_size);
}

void ZelDialogSerialSettings::show_target()
{
    if (const auto& target = given_.target) {
        (target->use_kline ? form_->rb_ct_kline : form_->rb_ct_rs232)->setChecked(true);
        (target->motorola ? form_->rb_bo_motorola : form_->rb_bo_intel)->setChecked(true);
        form_->le_db_file->setText(target->db_file);
        form_->le_map_file->setText(target->map_file);
        return;
    }
    for (QWidget* widget : std::initializer_list<QWidget*>{
             form_->gb_byteorder, form_->gb_connection_type, form_->tl_db, form_->le_db_file, form_->pb_select_db_file,
             form_->pb_popup_db, form_->tl_map, form_->le_map_file, form_->pb_select_map_file, form_->pb_popup_map})
        widget->hide();
}

void ZelDialogSerialSettings::status_changed()
{
    const bool active = form_->cb_activate->isChecked();
    for (FileField* field : file_fields_)
        field->set_enabled(active);
    form_->page_interface->setEnabled(active);
    form_->pb_ok->setEnabled(!active || file_fields_.front()->is_empty_or_readable());
}
