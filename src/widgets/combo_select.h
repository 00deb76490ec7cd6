#pragma once

#include <QString>

class QComboBox;

// These select the first item that matches and answer 0, or change nothing and answer -1.
int combo_select_number(QComboBox* combo, int number);
int combo_select_text(QComboBox* combo, const QString& text);
int combo_select_suffix(QComboBox* combo, const QString& suffix);
