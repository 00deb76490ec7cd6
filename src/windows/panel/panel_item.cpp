/*
 * Holds what the items of a panel have in common: the widget they own, their signal bindings,
 * their script actions, and values that stand between the widget's properties and the scripts.
 * pull_values copies properties into the values and push_values carries script changes back, while
 * the getters and setters for scripts touch the values alone. values_mutex_ covers the contents of
 * a value but not the lookup in the map, so all values must have been added before a script can
 * reach the item.
 */
#include "windows/panel/panel_item.h"

#include "windows/panel/stored_property.h"

#include <algorithm>

namespace {
// Starts at 1, so no item has the id 0. The counter has no lock, for items are made on the GUI
// thread.
int next_item_id = 1;
}

ZelPanelItem::ZelPanelItem() : id_(next_item_id++) {}

ZelPanelItem::~ZelPanelItem()
{
    // A measurement may keep its share of a binding after the item is gone, so each one is
    // released here instead of being left to its destructor.
    for (const auto& binding : bindings_)
        binding->release();
    // The pointer is null if the widget's parent deleted it first. Otherwise the widget is
    // disconnected before it goes, so that no signal from its destruction reaches an item whose
    // derived part no longer exists.
    if (widget_)
        widget_->disconnect(this);
    delete widget_;
}

void ZelPanelItem::set_widget(QWidget* widget)
{
    widget_ = widget;
    if (widget->objectName().isEmpty())
        widget->setObjectName("unnamed");
}

QWidgetList ZelPanelItem::all_widgets() const
{
    return widget_->findChildren<QWidget*>() << widget_;
}

QSize ZelPanelItem::size_hint() const
{
    // Takes the larger value per dimension: hints of 80x20 and 60x25 give 80x25. A widget without
    // any hint answers -1x-1, which the last step raises to 0x0.
    return widget_->sizeHint().expandedTo(widget_->minimumSizeHint()).expandedTo({0, 0});
}

void ZelPanelItem::resize_to_hint()
{
    widget_->resize(size_hint());
}

ZelPanelSignalBinding* ZelPanelItem::binding(int index) const
{
    return index >= 0 && index < std::ssize(bindings_) ? bindings_[index].get() : nullptr;
}

ZelPanelSignalBinding& ZelPanelItem::add_binding()
{
    const int index = static_cast<int>(bindings_.size());
    // The index equals the position in the list, as bindings are only appended. The reference
    // stays valid when the list grows, for the list holds pointers.
    return *bindings_.emplace_back(std::make_shared<ZelPanelSignalBinding>(*this, index));
}

ZelScriptActivationList& ZelPanelItem::add_activation_list(const QString& name, const QString& label)
{
    if (!activation_group_)
        activation_group_ = std::make_unique<ZelScriptActivationGroup>();
    return activation_group_->add_list(name, label);
}

void ZelPanelItem::pull_and_activate(const ZelScriptActivationList& list)
{
    pull_values();
    list.activated();
}

void ZelPanelItem::add_value(ZelPanelItemValue::Kind kind, int selector, const QString& property, size_t capacity)
{
    // A selector that is already present keeps its first value, and the new arguments are ignored.
    values_.try_emplace(selector, kind, property, capacity);
}

void ZelPanelItem::pull_values()
{
    for (auto& [selector, value] : values_) {
        // Read before the lock is taken, for a getter that came back to this item's values would
        // lock the same mutex twice.
        const QVariant property = stored_property(*widget_, value.property());
        const std::lock_guard lock(values_mutex_);
        value.pull(property);
    }
}

void ZelPanelItem::push_values()
{
    for (auto& [selector, value] : values_) {
        std::unique_lock lock(values_mutex_);
        const QVariant change = value.take_change();
        lock.unlock();
        // An invalid variant means that no script changed the value, so the widget's property is
        // left as it is.
        if (change.isValid())
            set_stored_property(*widget_, value.property(), change);
    }
}

template <class Result, class Read>
Result ZelPanelItem::read_value(int selector, Read read) const
{
    const auto found = values_.find(selector);
    const std::lock_guard lock(values_mutex_);
    return found == values_.end() ? Result{} : std::invoke(read, found->second);
}

template <class Write>
void ZelPanelItem::write_value(int selector, Write write)
{
    const auto found = values_.find(selector);
    const std::lock_guard lock(values_mutex_);
    if (found != values_.end())
        write(found->second);
}

int32_t ZelPanelItem::get_property_value_int(int selector) const
{
    return read_value<int32_t>(selector, &ZelPanelItemValue::to_int);
}

double ZelPanelItem::get_property_value_double(int selector) const
{
    return read_value<double>(selector, &ZelPanelItemValue::to_double);
}

int ZelPanelItem::get_property_value_string(int selector, std::span<uint8_t> buffer) const
{
    // Without room for the terminator nothing can be written, and the size less one below would
    // wrap around to a huge number.
    if (buffer.empty())
        return 0;
    const int length = read_value<int>(selector, [&](const ZelPanelItemValue& value) {
        // The text ends at the first zero byte or where the terminator must go. With "abcdef" and
        // a buffer of 4, three characters are copied, buffer[3] becomes 0 and the answer is 3. The
        // copy is made under the lock, for the text is a view into the value.
        const std::string_view text = value.bytes().substr(0, std::min(value.bytes().find('\0'), buffer.size() - 1));
        std::ranges::copy(text, buffer.begin());
        return static_cast<int>(text.size());
    });
    buffer[length] = 0;
    return length;
}

int ZelPanelItem::get_property_value_data(int selector, std::span<uint8_t> buffer) const
{
    // Unlike the string getter, this keeps zero bytes and adds no terminator: six bytes into a
    // buffer of 4 give the first four.
    return read_value<int>(selector, [&](const ZelPanelItemValue& value) {
        const std::string_view bytes = value.bytes().substr(0, buffer.size());
        std::ranges::copy(bytes, buffer.begin());
        return static_cast<int>(bytes.size());
    });
}

void ZelPanelItem::set_property_value_int(int selector, int32_t number)
{
    // The widget is not touched on the script's thread; the number waits in the value for
    // push_values.
    write_value(selector, [&](ZelPanelItemValue& value) { value.set_int(number); });
}

void ZelPanelItem::set_property_value_double(int selector, double number)
{
    write_value(selector, [&](ZelPanelItemValue& value) { value.set_double(number); });
}

void ZelPanelItem::set_property_value_string(int selector, std::string_view text)
{
    write_value(selector, [&](ZelPanelItemValue& value) { value.set_string(text); });
}

void ZelPanelItem::set_property_value_data(int selector, std::span<const uint8_t> data)
{
    write_value(selector, [&](ZelPanelItemValue& value) { value.set_data(data); });
}
