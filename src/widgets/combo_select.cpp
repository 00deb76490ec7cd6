/*
 * Three ways to compare an item's text share one search from the top, which stops at the first
 * match.
 */
#include "widgets/combo_select.h"

#include <QComboBox>

namespace {

template <class Matches>
int select_first(QComboBox* combo, Matches matches)
{
    for (int index = 0; index < combo->count(); ++index) {
        if (matches(combo->itemText(index))) {
            combo->setCurrentIndex(index);
            return 0;
        }
    }
    return -1;
}

} // namespace

int combo_select_number(QComboBox* combo, int number)
{
    return select_first(combo, [&](const QString& item) {
        bool is_number = false;
        // toInt() also gives 0 for text that is no number; without the flag, looking for 0 would
        // select "abc".
        return item.toInt(&is_number) == number && is_number;
    });
}

int combo_select_text(QComboBox* combo, const QString& text)
{
    return select_first(combo, [&](const QString& item) { return item == text; });
}

int combo_select_suffix(QComboBox* combo, const QString& suffix)
{
    return select_first(combo, [&](const QString& item) { return item.endsWith(suffix); });
}
