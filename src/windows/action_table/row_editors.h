#pragma once

// The cell editors that the send and replay windows have in common.

#include <QComboBox>

class QValidator;
class ZelCanIf;

/// Offers no interface, and each CAN or LIN interface that can transmit.
class InterfaceComboBox : public QComboBox {
public:
    InterfaceComboBox(QWidget* parent, const ZelCanIf* current);

    /// Null for the empty entry.
    ZelCanIf* interface() const;
};

QComboBox* make_choice_editor(QWidget* parent, const QStringList& choices, const QString& current);

/// Lets text be typed into the combo box as well, without completing it or adding it to the list. Takes the validator
/// over.
void allow_typing(QComboBox& combo, QValidator* validator, const QString& current);

/// A frameless line edit.
QLineEdit* make_text_editor(QWidget* parent, const QString& text);
