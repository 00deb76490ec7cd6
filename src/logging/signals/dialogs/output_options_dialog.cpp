/*
 * Moves option values between a writer and the widgets of a dialog. Each bind call shows the
 * current value and stores a function that reads the widget later; accept() runs these functions
 * and passes the results to the writer. Changes in bound widgets reach the derived class through
 * the virtual show_state(). The stored functions hold plain pointers, so bound widgets must still
 * exist when the dialog is accepted.
 */
#include "logging/signals/dialogs/output_options_dialog.h"

#include "logging/signals/output_writer.h"
#include "widgets/number_validator.h"

#include <QAbstractButton>
#include <QLineEdit>

OutputOptionsDialog::OutputOptionsDialog(OutputWriter& writer, QWidget* parent) : QDialog(parent), writer_(writer)
{
    setModal(true);
}

void OutputOptionsDialog::accept()
{
    // Options are written in the order they were bound, including those whose widgets are
    // disabled.
    for (const Binding& binding : bindings_)
        writer_.set_option(binding.option, binding.entered());
    QDialog::accept();
}

const OutputOption& OutputOptionsDialog::bind(const QString& option, std::function<OutputOption::Value()> entered)
{
    bindings_.push_back({option, std::move(entered)});
    return writer_.option(option);
}

void OutputOptionsDialog::bind_bool(const QString& option, QAbstractButton* button)
{
    // The button is set before it is connected, so loading it does not call show_state() while
    // other widgets are still unbound.
    button->setChecked(bind(option, [button] { return button->isChecked(); }).to_bool());
    connect(button, &QAbstractButton::toggled, this, &OutputOptionsDialog::show_state);
}

void OutputOptionsDialog::bind_bool(const QString& option, QAbstractButton* when_true, QAbstractButton* when_false)
{
    // Clearing when_true alone could leave neither button of an exclusive pair checked. Connecting
    // only when_true is enough, as it toggles whichever way the selection moves.
    when_false->setChecked(!writer_.option(option).to_bool());
    bind_bool(option, when_true);
}

void OutputOptionsDialog::bind_choice(const QString& option, std::vector<Choice> choices)
{
    const int current = writer_.option(option).to_int();
    for (const Choice& choice : choices) {
        choice.button->setChecked(choice.value == current);
        connect(choice.button, &QAbstractButton::toggled, this, &OutputOptionsDialog::show_state);
    }
    // The list may be moved only now that the loop has used it.
    bind(option, [choices = std::move(choices), current] {
        const auto checked = std::ranges::find_if(choices, &QAbstractButton::isChecked, &Choice::button);
        return checked == choices.end() ? current : checked->value;
    });
}

void OutputOptionsDialog::bind_int(const QString& option, QLineEdit* field)
{
    field->setValidator(with_plain_numbers(new QIntValidator(field)));
    field->setText(QString::number(bind(option, [field] { return field->text().toInt(); }).to_int()));
    connect(field, &QLineEdit::textChanged, this, &OutputOptionsDialog::show_state);
}

void OutputOptionsDialog::bind_double(const QString& option, QLineEdit* field)
{
    // For 0.12345678 the field shows 0.123457; as long as that text stands, the full value is
    // written back.
    const double current = writer_.option(option).to_double();
    const QString shown = QString::number(current);
    field->setValidator(with_plain_numbers(new QDoubleValidator(field)));
    field->setText(shown);
    // The field shows six digits; an untouched value keeps the others.
    bind(option, [=] { return field->text() == shown ? current : field->text().toDouble(); });
    connect(field, &QLineEdit::textChanged, this, &OutputOptionsDialog::show_state);
}

bool enable_required_field(QLineEdit* field, const QAbstractButton* button)
{
    field->setEnabled(button->isChecked());
    return !button->isChecked() || !field->text().isEmpty();
}
