/*
 * Remembers what each watched field showed and compares it with the present content, so that a
 * value is replaced only when its field was edited.
 */
#include "windows/panel/properties/field_watch.h"
#include "widgets/number_validator.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMetaProperty>

namespace {

QVariant content_of(const QWidget* field)
{
    return field->metaObject()->userProperty().read(field);
}

} // namespace

void FieldWatch::watch(QWidget* field)
{
    shown_.insert(field, content_of(field));
    // The first entry also stands for values that have none, so choosing it once more is a change.
    if (const auto* combo = qobject_cast<QComboBox*>(field))
        connect(combo, qOverload<int>(&QComboBox::activated), this, [this, field] { shown_[field] = {}; });
}

bool FieldWatch::is_edited(const QWidget* field) const
{
    const auto shown = shown_.find(field);
    // A field that is not watched counts as unedited. An invalid entry, left behind by a choice in
    // a combo box, counts as edited.
    return shown != shown_.end() && (!shown->isValid() || *shown != content_of(field));
}

void FieldWatch::show_number(QLineEdit* field, double value)
{
    // The text may be shorter than the value: 1234567 shows as "1.23457e+06", yet stays exact
    // while the field is unedited.
    field->setText(QString::number(value));
    watch(field);
}

void FieldWatch::take_number(const QLineEdit* field, double& value) const
{
    if (is_edited(field))
        value = field->text().toDouble();
}

void accept_only_integers(QLineEdit* field, int lowest, int highest)
{
    field->setValidator(with_plain_numbers(new QIntValidator(lowest, highest, field)));
}

void accept_only_numbers(std::initializer_list<QLineEdit*> fields)
{
    for (QLineEdit* field : fields)
        field->setValidator(with_plain_numbers(new QDoubleValidator(field)));
}
