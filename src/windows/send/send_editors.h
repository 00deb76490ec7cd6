#pragma once

// The editors of the cells that only the send window has.

#include <QString>

class QComboBox;
class QLineEdit;
class QWidget;
class SendRow;

/// Offers the error frame and the messages of the channel's databases; numbers are typed.
QComboBox* make_identifier_editor(const SendRow& row, QWidget* parent);
/// Offers 0 to 8, and the longer lengths on a channel with CAN FD.
QComboBox* make_length_editor(const SendRow& row, QWidget* parent);
/// Hexadecimal digits replace those at the cursor; the length cannot change.
QLineEdit* make_data_editor(const SendRow& row, QWidget* parent);
/// For a rate or a count.
QLineEdit* make_number_editor(const QString& text, QWidget* parent);
