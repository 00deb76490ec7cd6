#pragma once

#include <QValidator>

/// Makes a number validator accept only what QString's conversions read, whatever the user's locale: a decimal point,
/// and no separators between groups of digits. Answers the validator.
QValidator* with_plain_numbers(QValidator* validator);
