/*
 * Keeps a code field, a mask field and a bit pattern field in step while one of them is edited. A
 * text change is turned into a pattern, and show_pattern writes it into the other form, with a
 * flag that stops the signals this causes from coming back. The code and mask fields are the
 * source for filter, extend_by_id and show_state, so show_pattern brings them up to date before it
 * refreshes the enabled states.
 */
#include "can/dialogs/acceptance_filter_editor.h"

#include "can/can_frame.h"
#include "can/dialogs/id_kind_widgets.h"
#include "widgets/prompts.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QInputDialog>
#include <QScopedValueRollback>

namespace {

constexpr int hexadecimal = 16;

} // namespace

AcceptanceFilterEditor::AcceptanceFilterEditor(QWidget& form, bool extended) : QObject(&form), extended_(extended)
{
    const IdKindWidgets widgets(form, extended);
    block_all_ = widgets.get<QAbstractButton>("cb_%1_block_all");
    extend_ = widgets.get<QAbstractButton>("pb_%1_extend");
    code_ = widgets.get<QLineEdit>("le_%1_code");
    mask_ = widgets.get<QLineEdit>("le_%1_mask");
    bits_ = widgets.get<QLineEdit>("le_%1_bits");

    for (QLineEdit* field : {code_, mask_, bits_})
        field->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    for (QLineEdit* field : {code_, mask_}) {
        field->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9a-fA-F]*"), field));
        // The largest identifier sets the length: three digits for 11 bits, eight for 29. Three
        // digits still admit "fff", which numbers() cuts down to 7ff.
        field->setMaxLength(QString::number(max_id(), hexadecimal).size());
        connect(field, &QLineEdit::textChanged, this, [this, field] { show_pattern(numbers(), field); });
    }
    bits_->setValidator(new ZelOverwriteValidator(bits_, format_filter_mask_text({}, extended), "01xX"));
    connect(bits_, &QLineEdit::textChanged, this,
            [this](const QString& text) { show_pattern(parse_filter_mask_text(text, extended_), bits_); });
    connect(block_all_, &QAbstractButton::toggled, this, &AcceptanceFilterEditor::show_state);
    connect(extend_, &QAbstractButton::clicked, this, &AcceptanceFilterEditor::extend_by_id);
    connect(widgets.get<QAbstractButton>("pb_%1_pass_all"), &QAbstractButton::clicked, this,
            &AcceptanceFilterEditor::pass_all);
    // Runs after the connections and gives loaded_ the identifier kind of this editor, so that
    // filter() compares like with like from the start.
    set_filter({.extended_id = extended});
}

void AcceptanceFilterEditor::set_filter(const CanAcceptanceFilter& filter)
{
    // The filter is kept as it came, for comparison in filter(), while the fields show only the
    // bits within the identifier range.
    loaded_ = filter;
    block_all_->setChecked(filter.block_all);
    show_pattern({filter.code & max_id(), filter.mask & max_id()});
}

CanAcceptanceFilter AcceptanceFilterEditor::filter() const
{
    const auto [code, mask] = numbers();
    const CanAcceptanceFilter shown{
        .code = code, .mask = mask, .extended_id = extended_, .block_all = block_all_->isChecked()};
    // No widget shows `active`: a filter stays switched off only until the user changes it.
    return shown.differs(loaded_) ? shown : loaded_;
}

uint32_t AcceptanceFilterEditor::max_id() const
{
    return extended_ ? CAN_MAX_EXT_ID : CAN_MAX_STD_ID;
}

IdPattern AcceptanceFilterEditor::numbers() const
{
    const auto number = [this](const QLineEdit* field) {
        // A field that was cleared fails to convert and counts as 0.
        return field->text().toUInt(nullptr, hexadecimal) & max_id();
    };
    return {number(code_), number(mask_)};
}

void AcceptanceFilterEditor::show_pattern(IdPattern pattern, const QLineEdit* source)
{
    // The setText calls below emit textChanged, which leads back here. Without this guard the
    // inner call would rewrite the field that the user is typing in.
    if (showing_)
        return;
    const QScopedValueRollback showing(showing_, true);
    if (source != bits_)
        bits_->setText(format_filter_mask_text(pattern, extended_));
    // Code and mask count as one source, so typing in either leaves both alone. Otherwise "0a"
    // would turn into "a" under the cursor.
    if (source != code_ && source != mask_) {
        code_->setText(QString::number(pattern.code, hexadecimal));
        mask_->setText(QString::number(pattern.mask, hexadecimal));
    }
    show_state();
}

void AcceptanceFilterEditor::pass_all()
{
    block_all_->setChecked(false);
    show_pattern({});
}

void AcceptanceFilterEditor::extend_by_id()
{
    QInputDialog question(extend_->window());
    question.setWindowTitle(tr("Extend Filter by Id"));
    question.setLabelText(extended_ ? tr("Enter extended (29bit) CAN Id, which should pass the filter:")
                                    : tr("Enter standard (11bit) CAN Id, which should pass the filter:"));
    question.setInputMode(QInputDialog::IntInput);
    question.setIntRange(0, int(max_id()));
    if (!run_dialog(question))
        return;

    const auto id = uint32_t(question.intValue());
    // This must be read before the box is unchecked below. A blocked filter starts from the
    // identifier itself with a full mask, so that exactly this one passes. Otherwise the mask
    // loses the bits in which code and identifier disagree: code 120, mask 7ff and identifier 123
    // (hexadecimal) differ in 003, which gives mask 7fc and passes 120 to 123.
    const IdPattern before = block_all_->isChecked() ? IdPattern{id, max_id()} : numbers();
    const uint32_t differing = (before.code ^ id) & before.mask;
    block_all_->setChecked(false);
    show_pattern({before.code & ~differing, before.mask & ~differing});
}

void AcceptanceFilterEditor::show_state()
{
    const bool blocked = block_all_->isChecked();
    for (QLineEdit* field : {code_, mask_, bits_})
        field->setEnabled(!blocked);
    // With a mask of zero no bit is compared and there is nothing left to extend, while a blocked
    // filter can still be opened for one identifier.
    extend_->setEnabled(blocked || numbers().mask != 0);
}
