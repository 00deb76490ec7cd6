#include "windows/send/send_editors.h"

#include "can/can_if.h"
#include "can/dialogs/id_pattern_edit.h"
#include "netdb/cluster_list.h"
#include "windows/action_table/row_editors.h"
#include "windows/send/identifier_text.h"
#include "windows/send/send_row.h"

namespace {

constexpr int highest_number = 10'000'000;

class DataLineEdit final : public ZelIdPatternEdit {
public:
    using ZelIdPatternEdit::ZelIdPatternEdit;

protected:
    /// The table selects the whole text of a new editor, and no digit could replace that.
    void showEvent(QShowEvent* event) override
    {
        ZelIdPatternEdit::showEvent(event);
        setCursorPosition(0);
    }
};

/// Takes nothing but digits, and no number above the highest. An empty text is 0.
class NumberValidator final : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& text, int&) const override
    {
        bool is_number = false;
        const bool in_range = text.toUInt(&is_number) <= highest_number;
        const bool is_plain = std::ranges::all_of(std::as_const(text), [](QChar digit) { return digit.isDigit(); });
        return text.isEmpty() || (is_number && is_plain && in_range) ? Acceptable : Invalid;
    }
};

} // namespace

QComboBox* make_identifier_editor(const SendRow& row, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->addItem("Error Frame");
    if (const CANdbClusterList* databases = row.databases()) {
        for (const auto& cluster : databases->clusters()) {
            combo->insertSeparator(combo->count());
            for (const auto& message : cluster->messages())
                combo->addItem(QString::fromStdString(message->name()));
        }
    }
    allow_typing(*combo, new IdentifierValidator(row.databases()), row.text(SendRow::id_column));
    return combo;
}

QComboBox* make_length_editor(const SendRow& row, QWidget* parent)
{
    const ZelCanIf* channel = row.job().channel();
    const std::size_t longest = channel && channel->is_canfd_enabled() ? CAN_MAX_FD_LENGTH : CAN_MAX_CLASSIC_LENGTH;
    QStringList lengths;
    for (unsigned code = 0; code <= can_fd_code_of_length(longest); ++code)
        lengths.append(QString::number(can_fd_length_of_code(code)));
    return make_choice_editor(parent, lengths, row.text(SendRow::dlc_column));
}

QLineEdit* make_data_editor(const SendRow& row, QWidget* parent)
{
    const QString text = row.text(SendRow::data_column);
    auto* edit = new DataLineEdit(parent);
    edit->setObjectName("data");
    edit->setFrame(false);
    edit->setText(text);
    edit->setValidator(new ZelOverwriteValidator(edit, text, "0123456789abcdefABCDEF"));
    return edit;
}

QLineEdit* make_number_editor(const QString& text, QWidget* parent)
{
    QLineEdit* edit = make_text_editor(parent, text);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setValidator(new NumberValidator(edit));
    return edit;
}
