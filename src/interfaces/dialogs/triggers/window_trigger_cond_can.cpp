/*
 * Moves a CAN-message condition between its data and the form. The chosen channel decides which
 * message names the identifier boxes offer, and the radio buttons decide whether one identifier or
 * a range counts. Each byte test has a row of three widgets, which are usable only while the row's
 * check box is ticked. Reading back takes the identifier from the boxes of the active mode, so
 * what stands in the others is ignored.
 */
#include "interfaces/dialogs/triggers/window_trigger_cond_can.h"

#include "base/number_text.h"
#include "interfaces/signal_if.h"
#include "ui_window_trigger_cond_can.h"
#include "widgets/combo_select.h"

namespace {

/// A typed identifier survives; one chosen from the former list does not.
void refill(QComboBox* box, const QStringList& names)
{
    const QString text = box->currentText();
    // An index may still be set while the user has typed something else over the item's text, so
    // the index alone does not tell a typed identifier from a chosen one.
    const bool typed = box->currentIndex() < 0 || text != box->itemText(box->currentIndex());
    box->clear();
    box->addItems(names);
    // Adding items to an empty box makes the first one current, which would look like a choice the
    // user never made.
    box->setCurrentIndex(-1);
    box->setEditText(typed ? text : QString());
}

void show_identifier(QComboBox* box, const QString& text)
{
    // Any result but 0 is taken to mean that the list has no such entry, and the identifier is
    // then shown as typed text.
    if (combo_select_text(box, text) != 0)
        box->setEditText(text);
}

uint8_t byte_of(const QString& text)
{
    // "FFH" is a number only with a digit in front.
    const QString number = text.endsWith('h', Qt::CaseInsensitive) ? '0' + text : text;
    bool ok = false;
    const int value = text_to_int(number.toStdString(), &ok);
    // Text that cannot be read as a number, such as an empty field, counts as 0.
    return ok ? uint8_t(value) : 0;
}

} // namespace

ZelWindowTriggerCondCan::ZelWindowTriggerCondCan(QWidget* parent)
    : ZelWindowTriggerCond(parent), form_(std::make_unique<Ui::WindowTriggerCondCanBase>())
{
    setObjectName("trigger_cond_can");
    form_->setupUi(this);
    // The form numbers its widgets from 1 while the rows count from 0, so `byte_tests[0]` belongs
    // to `cb_byte1`, `combo_rel1` and `le_byte1`. Renaming these in the form breaks the lookup at
    // run time, not at compile time.
    for (std::size_t byte = 1; byte <= std::tuple_size_v<ZelTriggerCondCanData::ByteTests>; ++byte) {
        const QString number = QString::number(byte);
        rows_.push_back({findChild<QCheckBox*>("cb_byte" + number), findChild<QComboBox*>("combo_rel" + number),
                         findChild<QLineEdit*>("le_byte" + number)});
        rows_.back().relation->addItems(relation_texts());
        connect(rows_.back().enabled, &QCheckBox::toggled, this, &ZelWindowTriggerCondCan::show_state);
    }

    form_->combo_can_channel->addItem({});
    for (const ZelSignalIf* interface : ZelSignalIf::interfaces()) {
        if (interface->type_name() == "CAN" || interface->type_name() == "CAN-RX")
            form_->combo_can_channel->addItem(interface->name());
    }
    connect(form_->combo_can_channel, &QComboBox::currentTextChanged, this, &ZelWindowTriggerCondCan::channel_changed);
    connect(form_->rb_single_id, &QRadioButton::toggled, this, &ZelWindowTriggerCondCan::show_state);
    // The signals connected above report later changes only, so the initial state is set by
    // calling both handlers once.
    channel_changed();
    show_state();
}

ZelWindowTriggerCondCan::~ZelWindowTriggerCondCan() = default;

void ZelWindowTriggerCondCan::set_cond_data(const ZelTriggerCondData& data, const ZelTriggerList&)
{
    const auto& can = static_cast<const ZelTriggerCondCanData&>(data);
    // The channel must come first: changing it refills the identifier boxes, which would drop an
    // identifier already selected from the list.
    combo_select_text(form_->combo_can_channel, can.can_if);
    (can.message_id_start == can.message_id_end ? form_->rb_single_id : form_->rb_id_range)->setChecked(true);
    show_identifier(form_->combo_can_id, can.message_id_start);
    show_identifier(form_->combo_can_id_start, can.message_id_start);
    show_identifier(form_->combo_can_id_end, can.message_id_end);
    for (std::size_t byte = 0; byte < rows_.size(); ++byte) {
        rows_[byte].enabled->setChecked(can.byte_tests[byte].enabled);
        // The index is used as the `Relation` value in both directions, so `relation_texts` must
        // keep the order of the enum.
        rows_[byte].relation->setCurrentIndex(int(can.byte_tests[byte].relation));
        rows_[byte].value->setText(hex_text(can.byte_tests[byte].value, 2) + 'H');
    }
}

void ZelWindowTriggerCondCan::get_cond_data(ZelTriggerCondData& data)
{
    auto& can = static_cast<ZelTriggerCondCanData&>(data);
    const bool single = form_->rb_single_id->isChecked();
    can.can_if = form_->combo_can_channel->currentText();
    can.message_id_start = (single ? form_->combo_can_id : form_->combo_can_id_start)->currentText();
    can.message_id_end = (single ? form_->combo_can_id : form_->combo_can_id_end)->currentText();
    for (std::size_t byte = 0; byte < rows_.size(); ++byte) {
        can.byte_tests[byte].enabled = rows_[byte].enabled->isChecked();
        can.byte_tests[byte].relation = Relation(rows_[byte].relation->currentIndex());
        can.byte_tests[byte].value = byte_of(rows_[byte].value->text());
    }
}

void ZelWindowTriggerCondCan::channel_changed()
{
    const ZelSignalIf* interface = ZelSignalIf::find_by_name(form_->combo_can_channel->currentText());
    const QStringList names = interface ? interface->message_names() : QStringList();
    // Only the single identifier offers the error frame. An unknown or empty channel adds no
    // message names, but identifiers can still be typed.
    refill(form_->combo_can_id, QStringList{"Error Frame"} + names);
    refill(form_->combo_can_id_start, names);
    refill(form_->combo_can_id_end, names);
}

void ZelWindowTriggerCondCan::show_state()
{
    const bool single = form_->rb_single_id->isChecked();
    form_->combo_can_id->setEnabled(single);
    form_->combo_can_id_start->setEnabled(!single);
    form_->combo_can_id_end->setEnabled(!single);
    for (const ByteRow& row : rows_) {
        row.relation->setEnabled(row.enabled->isChecked());
        row.value->setEnabled(row.enabled->isChecked());
    }
}
