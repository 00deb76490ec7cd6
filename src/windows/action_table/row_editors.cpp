#include "windows/action_table/row_editors.h"

#include "can/can_if.h"

#include <QLineEdit>

InterfaceComboBox::InterfaceComboBox(QWidget* parent, const ZelCanIf* current) : QComboBox(parent)
{
    addItem({});
    for (const ZelCanIf* interface : ZelCanIf::can_interfaces()) {
        // A configuration may name a receive-only interface; merely opening the list must not drop it.
        if (interface->may_transmit() || interface == current)
            addItem(interface->display_name(), interface->name());
    }
    if (current)
        setCurrentIndex(findData(current->name()));
}

ZelCanIf* InterfaceComboBox::interface() const
{
    return ZelCanIf::find_can_interface(currentData().toString());
}

QComboBox* make_choice_editor(QWidget* parent, const QStringList& choices, const QString& current)
{
    auto* combo = new QComboBox(parent);
    combo->addItems(choices);
    combo->setCurrentIndex(combo->findText(current));
    return combo;
}

void allow_typing(QComboBox& combo, QValidator* validator, const QString& current)
{
    combo.setEditable(true);
    combo.setCompleter(nullptr);
    combo.setInsertPolicy(QComboBox::NoInsert);
    validator->setParent(&combo);
    combo.setValidator(validator);
    combo.setCurrentIndex(combo.findText(current));
    combo.setEditText(current);
    combo.lineEdit()->selectAll();
}

QLineEdit* make_text_editor(QWidget* parent, const QString& text)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setFrame(false);
    return edit;
}
