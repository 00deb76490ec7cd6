/*
 * Moves the print options between the settings group "printer" and the widgets of a form. Two
 * tables pair each settings key with its widget and fallback; `setup` reads along them and `save`
 * writes along them, so both cover the same options. `setup` has to come first, because `save` has
 * nowhere to write until it has been given settings.
 */
#include "editor/view/print_dialog.h"

#include "config/config.h"
#include "editor/view/editor_prompts.h"
#include "editor/view/text_printing.h"
#include "ui_print_form.h"

namespace {

using Form = Ui_PrintForm;

// The widget is named by a pointer to member, which lets one constant table serve every instance
// of the dialog. A new row is enough for a margin to be both read and written.
struct MarginField {
    const char* key;
    QLineEdit* Form::*field;
    int fallback;
};

struct OptionBox {
    const char* key;
    QCheckBox* Form::*box;
    bool fallback;
};

constexpr MarginField margin_fields[] = {
    {"left_margin", &Form::left_margin, 20},
    {"right_margin", &Form::right_margin, 20},
    {"top_margin", &Form::top_margin, 15},
    {"bottom_margin", &Form::bottom_margin, 15},
};

constexpr OptionBox option_boxes[] = {
    {"print_page_header", &Form::page_headers, true},
    {"syntax_hl", &Form::syntax_highlight, true},
    {"print_line_numbers", &Form::line_numbers, false},
    {"print_bookmarks", &Form::bookmarks, false},
    {"wrap_long_lines", &Form::wrap_long_lines, true},
    {"indent_wrapped_lines", &Form::indent_wrapped_lines, true},
    {"try_line_break_at_whitespace", &Form::break_at_white_space, true},
};

} // namespace

TvaPrintDialog::TvaPrintDialog(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::PrintForm>())
{
    ui_->setupUi(this);
    setWindowIcon(QIcon(":/icons/tva_printer.svg"));
    connect(ui_->ok, &QPushButton::clicked, this, &TvaPrintDialog::slot_ok);
    connect(ui_->apply, &QPushButton::clicked, this, &TvaPrintDialog::slot_apply);
    connect(ui_->cancel, &QPushButton::clicked, this, &TvaPrintDialog::slot_cancel);
    connect(ui_->wrap_long_lines, &QCheckBox::toggled, this, &TvaPrintDialog::slot_wrap_long_lines);
    connect(ui_->printer_setup, &QPushButton::clicked, this,
            [this] { editor_prompts().set_up_printer(this, editor_printer()); });
}

// Defined here, where the form's type is complete, as `unique_ptr` needs it to delete the form.
TvaPrintDialog::~TvaPrintDialog() = default;

void TvaPrintDialog::setup(PnxConfig* settings)
{
    // Null changes nothing: earlier settings and the contents of the widgets remain.
    if (!settings)
        return;
    settings_ = settings;
    const PnxConfigGroup& group = *settings_->get_or_add_group("printer");
    for (const auto& [key, field, fallback] : margin_fields)
        (*ui_.*field)->setText(QString::number(group.read_int(key, fallback)));
    for (const auto& [key, box, fallback] : option_boxes)
        (*ui_.*box)->setChecked(group.read_bool(key, fallback));
    // Called directly because `toggled` is emitted only on a change; a box that already had the
    // value read would leave the dependent boxes as they were.
    slot_wrap_long_lines();
}

bool TvaPrintDialog::save()
{
    if (!settings_)
        return false;
    PnxConfigGroup& group = *settings_->get_or_add_group("printer");
    // Text that isn't a whole number, such as an empty field, is written as 0.
    for (const MarginField& margin : margin_fields)
        group.write_int(margin.key, (*ui_.*margin.field)->text().toInt());
    for (const OptionBox& option : option_boxes)
        group.write_bool(option.key, (*ui_.*option.box)->isChecked());
    return true;
}

void TvaPrintDialog::slot_ok()
{
    // Without settings nothing is saved and the dialog stays open.
    if (save())
        accept();
}

void TvaPrintDialog::slot_cancel()
{
    reject();
}

void TvaPrintDialog::slot_apply()
{
    save();
}

void TvaPrintDialog::slot_wrap_long_lines()
{
    // These two matter only for wrapped lines. Disabling keeps their check marks, and `save` still
    // writes them.
    ui_->indent_wrapped_lines->setEnabled(ui_->wrap_long_lines->isChecked());
    ui_->break_at_white_space->setEnabled(ui_->wrap_long_lines->isChecked());
}
