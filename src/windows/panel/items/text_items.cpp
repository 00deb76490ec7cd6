/*
 * Provides the items whose content is text or bytes. Constructors publish the content to scripts
 * under selectors, and user actions pull the current values before they activate the script's
 * handler. The line editor alone also has a signal: its update writes a typed number or else shows
 * a received one. The hex view takes its bytes directly into a memory page and is repainted later
 * by push_values.
 */
#include "windows/panel/items/text_items.h"

#include "base/memory_page.h"
#include "widgets/hex_edit.h"
#include "windows/panel/items/item_widgets.h"

using Kind = ZelPanelItemValue::Kind;

namespace {

constexpr size_t browser_capacity = 65536;
constexpr size_t combo_box_capacity = 4096;

constexpr uint32_t hex_page_size = 2048;
constexpr int hex_line_count = 32;
constexpr size_t hex_value_capacity = 128;

} // namespace

ZelPanelItemLineEdit::ZelPanelItemLineEdit(QWidget* parent) : edit_(adopt_widget(new ZelPanelLineEdit(parent)))
{
    static int count = 0;
    // Set before the signals are connected, so that the initial text does not activate "On Text
    // Changed".
    edit_.setText(numbered_item_text("LineEdit", ++count));
    resize_to_hint();
    // Both selectors lead to the same property, so scripts can use either one for the text.
    add_value(Kind::string, text_selector, "text", text_capacity);
    add_value(Kind::string, value_selector, "text", text_capacity);

    // The handlers below keep references to these lists, which therefore have to stay in place as
    // long as the item lives.
    const auto& text_changed = add_activation_list("textChanged", tr("On Text Changed"));
    const auto& return_pressed = add_activation_list("returnPressed", tr("Return(Enter) Pressed"));
    connect(&edit_, &QLineEdit::textChanged, this, [this, &text_changed] { pull_and_activate(text_changed); });
    connect(&edit_, &QLineEdit::returnPressed, this, [this, &return_pressed] { pull_and_activate(return_pressed); });
}

void ZelPanelItemLineEdit::update(ZelTimestamp)
{
    // What the user typed goes first. A value received meanwhile is not taken here and waits for a
    // later update.
    if (!yields_to_signal() && write_if_new(edit_.value()))
        return;
    const auto received = take_received_value();
    if (!received)
        return;
    // A received 3.14159265 is shown as "3.14159" in decimal mode. Remembering 3.14159, as read
    // back from the text, makes the next update find nothing new to write.
    if (received->is_integer())
        edit_.setValue(received->to_int());
    else
        edit_.setValue(received->to_double());
    // The text may be rounded or cut, and that must not go back to the signal as if the user had typed it.
    last_value_ = edit_.value();
}

ZelPanelItemTextBrowser::ZelPanelItemTextBrowser(QWidget* parent)
{
    static int count = 0;
    adopt_widget(new ZelPanelTextBrowser(parent)).setText(numbered_item_text("TextBrowser", ++count));
    resize_to_hint();
    add_value(Kind::string, text_selector, "text", browser_capacity);
    add_value(Kind::string, value_selector, "text", browser_capacity);
}

ZelPanelItemComboBox::ZelPanelItemComboBox(QWidget* parent)
{
    static int count = 0;
    auto& box = adopt_widget(new ZelPanelComboBox(parent));
    box.setObjectName("combo_box_" + QString::number(++count));
    resize_to_hint();
    add_value(Kind::string, text_selector, "currentText", combo_box_capacity);
    add_value(Kind::string, value_selector, "currentText", combo_box_capacity);

    const auto& state_changed = add_activation_list("stateChanged", tr("On State Changed"));
    // Qt emits activated only for choices by the user, so a script that sets currentText does not
    // trigger its own handler.
    connect(&box, qOverload<int>(&QComboBox::activated), this,
            [this, &state_changed] { pull_and_activate(state_changed); });
}

ZelPanelItemHexEdit::ZelPanelItemHexEdit(QWidget* parent)
    : view_(adopt_widget(new QHexEdit(parent))), page_(std::make_shared<MemoryBufferPage>(0, hex_page_size))
{
    view_.set_page(page_);
    view_.set_line_count(hex_line_count);
    resize_to_hint();
    add_value(Kind::data, data_selector, "data", hex_value_capacity);
}

void ZelPanelItemHexEdit::set_property_value_data(int selector, std::span<const uint8_t> data)
{
    if (selector != data_selector)
        return;
    page_->write(0, data);
    // Marks the view as outdated only after the bytes are in the page. Several calls before the
    // next push_values lead to a single repaint.
    needs_repaint_ = true;
}

void ZelPanelItemHexEdit::push_values()
{
    ZelPanelItem::push_values();
    // The flag is cleared before the repaint is requested, so data that arrives in between sets it
    // again and is not missed.
    if (needs_repaint_.exchange(false))
        view_.viewport()->update();
}
