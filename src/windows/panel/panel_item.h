#pragma once

#include "base/timestamp.h"
#include "windows/panel/item_value.h"
#include "windows/panel/script_activation.h"
#include "windows/panel/signal_binding.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

class ZelPanelItemType;

/// One element of a panel: a widget with its signal bindings, the script actions that it starts and the values that
/// scripts see of it. Items are made by `ZelPanelItemType::create`.
///
/// Scripts get and set values on their own threads; everything else belongs to the GUI thread.
class ZelPanelItem : public QObject {
    Q_OBJECT

public:
    /// Which of an item's values a script means.
    enum Selector { text_selector = 0, value_selector = 1, data_selector = 3 };

    ~ZelPanelItem() override;

    /// Unique in the process, and never used again.
    int id() const { return id_; }
    const ZelPanelItemType& type() const { return *type_; }
    QWidget* widget() const { return widget_; }
    /// The widget and those inside it.
    QWidgetList all_widgets() const;
    /// The size that suits the widget; never negative.
    virtual QSize size_hint() const;

    /// None, one or two. A measurement shares them, so that an item may go while values still arrive.
    const std::vector<std::shared_ptr<ZelPanelSignalBinding>>& bindings() const { return bindings_; }
    /// Null when the item has no binding at that position.
    ZelPanelSignalBinding* binding(int index) const;
    /// Null for an item that starts no actions.
    ZelScriptActivationGroup* activation_group() const { return activation_group_.get(); }

    /// At the start of a measurement, when the bindings are resolved and the values pulled.
    virtual void startup() {}
    /// On every tick of the panel: writes what the user changed and shows what arrived.
    virtual void update(ZelTimestamp /*now*/) {}
    /// Gives the widget the range of its bindings.
    virtual void update_range() {}

    /// Lets scripts see the widget's present state.
    void pull_values();
    /// Puts what scripts changed into the widget.
    virtual void push_values();

    /// Without a value of that selector the getters answer 0 or nothing, and the setters do nothing.
    int32_t get_property_value_int(int selector) const;
    double get_property_value_double(int selector) const;
    /// Writes as much as fits with a terminator, and answers the number of characters.
    int get_property_value_string(int selector, std::span<uint8_t> buffer) const;
    int get_property_value_data(int selector, std::span<uint8_t> buffer) const;
    void set_property_value_int(int selector, int32_t number);
    void set_property_value_double(int selector, double number);
    void set_property_value_string(int selector, std::string_view text);
    virtual void set_property_value_data(int selector, std::span<const uint8_t> data);

protected:
    ZelPanelItem();

    /// Makes a new widget the item's own.
    template <class Widget>
    Widget& adopt_widget(Widget* widget)
    {
        set_widget(widget);
        return *widget;
    }
    void resize_to_hint();
    void add_value(ZelPanelItemValue::Kind kind, int selector, const QString& property, size_t capacity);
    ZelPanelSignalBinding& add_binding();
    ZelScriptActivationList& add_activation_list(const QString& name, const QString& label);
    /// Starts the actions of a list, whose scripts then find the widget's present state.
    void pull_and_activate(const ZelScriptActivationList& list);

private:
    friend class ZelPanelItemType;

    void set_widget(QWidget* widget);
    /// What `read` answers for the value, under the lock; 0 when there is none.
    template <class Result, class Read>
    Result read_value(int selector, Read read) const;
    template <class Write>
    void write_value(int selector, Write write);

    const int id_;
    const ZelPanelItemType* type_ = nullptr;
    QPointer<QWidget> widget_;
    std::vector<std::shared_ptr<ZelPanelSignalBinding>> bindings_;
    std::unique_ptr<ZelScriptActivationGroup> activation_group_;

    /// Guards the contents of the values. It is never held while the widget is called, which may call back.
    mutable std::mutex values_mutex_;
    std::map<int, ZelPanelItemValue> values_;
};
