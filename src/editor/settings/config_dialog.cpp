/*
 * Fills a form from the settings and writes it back. Two tables tie check boxes and line edits to
 * their keys, so that setup() and save_settings() walk the same rows; wheel, backup, key map and
 * font values have code of their own. Until setup() has stored a settings pointer, nothing is
 * saved. Apply and OK both save, but Apply emits config_changed() while OK closes the dialog
 * instead. Which inputs are enabled follows from the buttons alone, through update_state().
 */
#include "editor/settings/config_dialog.h"

#include "config/config.h"
#include "editor/commands/file_reference.h"
#include "editor/view/key_map.h"
#include "ui_config_dialog.h"

namespace {

using Form = Ui::ConfigForm;

constexpr int half_page_percent = 50;
constexpr int full_page_percent = 100;
constexpr int default_font_size = 10;
constexpr int smallest_font_size = 8;
constexpr std::array font_sizes{6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 24};

// uic declares the widgets in Ui_ConfigForm, the base of Ui::ConfigForm, and &Form::cb_tabs takes
// its type from there. A new row is loaded and saved without further code.
constexpr struct {
    QCheckBox* Ui_ConfigForm::*box;
    const char* key;
    bool fallback;
} switches[] = {
    {&Form::cb_persistent_selection, "persistent_selection", false},
    {&Form::cb_stream_selection, "stream_selection", true},
    {&Form::cb_line_numbers, "display_line_numbers", false},
    {&Form::cb_crosshair, "display_crosshair", false},
    {&Form::cb_shaded_lines, "display_shaded_lines", false},
    {&Form::cb_tabs, "display_tabs", true},
    {&Form::cb_open_maximized, "open_document_windows_maximized", true},
};

constexpr struct {
    QLineEdit* Ui_ConfigForm::*field;
    const char* key;
    const char* fallback;
} texts[] = {
    {&Form::le_include_path, "include_search_path", default_include_search_path},
    {&Form::le_diff, "command_path_diff", "diff"},
    {&Form::le_cvs, "command_path_cvs", "cvs"},
    {&Form::le_grep, "command_path_grep", "grep"},
    {&Form::le_make, "command_path_make", "make"},
    {&Form::le_backup_extension, "backup_file_ext", "bak"},
    {&Form::le_backup_directory, "backup_file_subdir", "backup"},
};

// findText() gives -1 for an unknown text, which becomes entry 0. A stored font size of 20 is not
// offered, so 6 is shown.
void select_or_first(QComboBox& box, const QString& text)
{
    box.setCurrentIndex(std::max(box.findText(text), 0));
}

} // namespace

TvaConfigDialog::TvaConfigDialog(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Form>())
{
    ui_->setupUi(this);
    ui_->combo_keymap->addItems(key_map_names());
    for (const int size : font_sizes)
        ui_->combo_font_size->addItem(QString::number(size));

    const std::initializer_list<QAbstractButton*> deciding_buttons{ui_->rb_lines, ui_->cb_backup,
                                                                   ui_->rb_backup_extension, ui_->rb_backup_directory};
    // toggled also fires when setChecked() changes a button, so loading settings updates the
    // inputs too.
    for (const QAbstractButton* button : deciding_buttons)
        connect(button, &QAbstractButton::toggled, this, &TvaConfigDialog::update_state);
    connect(ui_->pb_ok, &QPushButton::clicked, this, &TvaConfigDialog::ok_clicked);
    connect(ui_->pb_apply, &QPushButton::clicked, this, &TvaConfigDialog::apply_clicked);
    connect(ui_->pb_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The states that setupUi() left sent no signal to this dialog, so the first update is made by
    // hand.
    update_state();
}

// Defined here because unique_ptr needs the complete Ui::ConfigForm to delete it, and the header
// only declares that class.
TvaConfigDialog::~TvaConfigDialog() = default;

void TvaConfigDialog::apply_clicked()
{
    save_settings();
    emit config_changed();
}

void TvaConfigDialog::ok_clicked()
{
    save_settings();
    accept();
}

void TvaConfigDialog::update_state()
{
    const bool backup = ui_->cb_backup->isChecked();
    ui_->le_lines->setEnabled(ui_->rb_lines->isChecked());
    ui_->rb_backup_extension->setEnabled(backup);
    ui_->rb_backup_directory->setEnabled(backup);
    ui_->le_backup_extension->setEnabled(backup && ui_->rb_backup_extension->isChecked());
    ui_->le_backup_directory->setEnabled(backup && ui_->rb_backup_directory->isChecked());
}

void TvaConfigDialog::setup(PnxConfig* settings)
{
    // A null pointer leaves the earlier settings and the shown values in place.
    if (!settings)
        return;
    settings_ = settings;
    const PnxConfigGroup& global = *settings_->get_or_add_group("global");
    for (const auto& [box, key, fallback] : switches)
        (*ui_.*box)->setChecked(global.read_bool(key, fallback));
    for (const auto& [field, key, fallback] : texts)
        (*ui_.*field)->setText(global.read_string(key, fallback));
    show_wheel_settings(global);
    show_backup_settings(global);
    select_or_first(*ui_->combo_keymap, global.read_string("keymap", "Windows"));
    select_or_first(*ui_->combo_font_size, QString::number(global.read_int("fontsize", default_font_size)));
    // A button that already had its loaded state sent no signal, hence the explicit call.
    update_state();
}

bool TvaConfigDialog::save_settings()
{
    if (!settings_)
        return false;
    PnxConfigGroup& global = *settings_->get_or_add_group("global");
    for (const auto& [box, key, fallback] : switches)
        global.write_bool(key, (*ui_.*box)->isChecked());
    for (const auto& [field, key, fallback] : texts)
        global.write_string(key, (*ui_.*field)->text());
    save_wheel_settings(global);
    save_backup_settings(global);
    // toInt() gives 0 for text that is no number, such as that of a box without a selection; the
    // lower limit is stored then.
    global.write_int("fontsize", std::max(ui_->combo_font_size->currentText().toInt(), smallest_font_size));
    global.write_string("keymap", ui_->combo_keymap->currentText());
    return true;
}

void TvaConfigDialog::show_wheel_settings(const PnxConfigGroup& global)
{
    // Any value but 50 and 100 means scrolling by lines. A missing key gives half a page.
    const int percent = global.read_int("wheel_mouse_page_percent", half_page_percent);
    if (percent == full_page_percent) {
        ui_->rb_full_page->setChecked(true);
    } else if (percent == half_page_percent) {
        ui_->rb_half_page->setChecked(true);
    } else {
        ui_->rb_lines->setChecked(true);
        ui_->le_lines->setText(QString::number(std::max(global.read_int("wheel_mouse_line_count"), 1)));
    }
}

void TvaConfigDialog::show_backup_settings(const PnxConfigGroup& global)
{
    const QString mode = global.read_string("backup_file_mode", "off");
    // Any mode but "subdir" selects the extension button, "off" included, so
    // save_backup_settings() finds a kind to read.
    ui_->cb_backup->setChecked(mode != "off");
    (mode == "subdir" ? ui_->rb_backup_directory : ui_->rb_backup_extension)->setChecked(true);
}

void TvaConfigDialog::save_wheel_settings(PnxConfigGroup& global) const
{
    const bool by_lines = ui_->rb_lines->isChecked();
    const int percent = ui_->rb_full_page->isChecked() ? full_page_percent : half_page_percent;
    // Line mode stores at least 1 line and 0 percent, the page modes 0 lines and their percentage.
    // With "12" entered that is 12 and 0; empty text counts as 1 line. show_wheel_settings()
    // recognises line mode by the 0 percent.
    global.write_int("wheel_mouse_line_count", by_lines ? std::max(ui_->le_lines->text().toInt(), 1) : 0);
    global.write_int("wheel_mouse_page_percent", by_lines ? 0 : percent);
}

void TvaConfigDialog::save_backup_settings(PnxConfigGroup& global) const
{
    // With backups off the kind is not stored, and the next load selects the extension button.
    const char* kind = ui_->rb_backup_directory->isChecked() ? "subdir" : "ext";
    global.write_string("backup_file_mode", ui_->cb_backup->isChecked() ? kind : "off");
}
