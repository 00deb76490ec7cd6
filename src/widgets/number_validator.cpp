#include "widgets/number_validator.h"

QValidator* with_plain_numbers(QValidator* validator)
{
    QLocale locale = QLocale::c();
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    validator->setLocale(locale);
    return validator;
}
