/*
 * Connects four kinds of buttons with signals, scripts and windows. The push button writes one
 * value while down and another while up; the check box and the radio button both write their state
 * and follow received values. Radio buttons bound to the same signal name share a group, kept in a
 * map for all panels, so that one click updates them all. The panel button writes no signal and
 * shows data windows instead.
 */
#include "windows/panel/items/button_items.h"

#include "core/data_window/data_window.h"
#include "windows/panel/items/item_widgets.h"

#include <QCheckBox>
#include <QRadioButton>

using Kind = ZelPanelItemValue::Kind;

// The radio buttons that are bound to one signal name. The members are not owned; each takes
// itself out before it is destroyed, and the group goes with its last member.
struct ZelPanelRadioGroup {
    QString name;
    std::vector<ZelPanelItemRadioButton*> members;
    /// A click that has not been written yet; it wins over a received value.
    bool pending_click = false;
};

namespace {

std::map<QString, ZelPanelRadioGroup>& radio_groups()
{
    // The buttons keep pointers to their groups. A std::map leaves its elements in place when
    // others come and go, so those pointers stay valid.
    static std::map<QString, ZelPanelRadioGroup> groups;
    return groups;
}

ZelPanelRadioGroup& find_or_create_radio_group(const QString& name)
{
    ZelPanelRadioGroup& group = radio_groups()[name];
    // The group repeats its key, so that leave_radio_group can find the map entry from the group
    // alone.
    group.name = name;
    return group;
}

} // namespace

ZelPanelItemPushButton::ZelPanelItemPushButton(QWidget* parent) : button_(adopt_widget(new QPushButton(parent)))
{
    static int count = 0;
    button_.setObjectName("push_button_" + QString::number(++count));
    button_.setText(numbered_item_text("PushButton", count));
    resize_to_hint();
    add_value(Kind::string, text_selector, "text", text_capacity);
    binding_.has_active_value = true;
    binding_.has_inactive_value = true;

    const auto start_list_on = [this](auto event, const QString& name, const QString& label) {
        connect(&button_, event, &add_activation_list(name, label), &ZelScriptActivationList::activated);
    };
    start_list_on(&QAbstractButton::clicked, "clicked", tr("On Button Clicked"));
    start_list_on(&QAbstractButton::pressed, "pressed", tr("On Button Pressed"));
    start_list_on(&QAbstractButton::released, "released", tr("On Button Released"));
    // Notes a press that may be over before the next update, which isDown() alone would miss.
    connect(&button_, &QAbstractButton::pressed, this, [this] { pressed_since_update_ = true; });
}

void ZelPanelItemPushButton::startup()
{
    ZelPanelControlItem::startup();
    // A press from before the start must not be written as one of this run.
    pressed_since_update_ = false;
}

void ZelPanelItemPushButton::update(ZelTimestamp)
{
    // The exchange has to stand first: behind isDown() it would be skipped while the button is
    // held, and the flag would report one more press after the release. A short click between two
    // updates gives the active value once and then the inactive one.
    const bool down = std::exchange(pressed_since_update_, false) || button_.isDown();
    write_if_new(down ? binding_.active_value : binding_.inactive_value);
}

ZelPanelItemPanelButton::ZelPanelItemPanelButton(QWidget* parent)
    : button_(adopt_widget(new ZelPanelPushButton(parent)))
{
    static int count = 0;
    button_.setObjectName("panel_button_" + QString::number(++count));
    button_.setText(numbered_item_text("PanelButton", count));
    resize_to_hint();
    connect(&button_, &QAbstractButton::clicked, this, &ZelPanelItemPanelButton::button_clicked);
}

void ZelPanelItemPanelButton::button_clicked() const
{
    // The list separates identifiers with '|'; empty parts, as in "a||b", are skipped. Every
    // window with a matching identifier is shown, not just the first.
    for (const QString& identifier : button_.activationList().split('|', Qt::SkipEmptyParts)) {
        for (ZelDataWindow* window : ZelDataWindow::windows()) {
            if (window->identifier() == identifier)
                window->show();
        }
    }
}

ZelPanelItemRadioButton::ZelPanelItemRadioButton(QWidget* parent)
    : button_(adopt_widget(new QRadioButton(parent))),
      state_changed_(add_activation_list("stateChanged", tr("On State Changed")))
{
    static int count = 0;
    button_.setText(numbered_item_text("RadioButton", ++count));
    // Qt would otherwise switch off the other radio buttons of the same parent. Here the signal
    // decides which buttons belong together, and those may lie on different panels.
    button_.setAutoExclusive(false);
    resize_to_hint();
    add_value(Kind::string, text_selector, "text", text_capacity);
    add_value(Kind::integer, value_selector, "checked", text_capacity);
    binding_.has_active_value = true;
    // Only a click starts the "stateChanged" list. A received value changes the button through
    // setChecked, which emits no clicked signal.
    connect(&button_, &QAbstractButton::clicked, this, &ZelPanelItemRadioButton::button_clicked);
}

ZelPanelItemRadioButton::~ZelPanelItemRadioButton()
{
    leave_radio_group();
}

// Does nothing for a button without a group, so both startup and the destructor can call it at any
// time.
void ZelPanelItemRadioButton::leave_radio_group()
{
    ZelPanelRadioGroup* group = std::exchange(group_, nullptr);
    if (!group)
        return;
    std::erase(group->members, this);
    if (group->members.empty())
        radio_groups().erase(radio_groups().find(group->name));
}

void ZelPanelItemRadioButton::startup()
{
    ZelPanelControlItem::startup();
    // The binding may name another signal than in the last run, so the old group is left first.
    // This also keeps a button from being entered twice.
    leave_radio_group();
    if (!binding_.signal())
        return;
    group_ = &find_or_create_radio_group(binding_.sname);
    group_->members.push_back(this);
    group_->pending_click = false;
}

void ZelPanelItemRadioButton::set_on(bool on)
{
    button_.setChecked(on);
    pull_values();
}

void ZelPanelItemRadioButton::button_clicked()
{
    // Without auto-exclusion, a click on a button that is on has just switched it off. This
    // switches it on again, also when it has no group.
    set_on(true);
    last_value_.reset();
    if (group_) {
        for (ZelPanelItemRadioButton* member : group_->members)
            member->set_on(member == this);
        group_->pending_click = true;
    }
    // Comes last, so that the scripts it starts find the whole group in its new state.
    state_changed_.activated();
}

void ZelPanelItemRadioButton::update(ZelTimestamp)
{
    if (!group_)
        return;
    // Only the button that is on may write, and a pending click lets it do so even if it would
    // otherwise yield to the signal. The click stays pending until a write succeeds.
    const bool may_write = button_.isChecked() && (group_->pending_click || !yields_to_signal());
    if (may_write && write_if_new(binding_.active_value)) {
        group_->pending_click = false;
    } else if (const auto received = take_received_value()) {
        // Each member compares for itself. With active values 1 and 2, a received 2 switches on
        // the second button only, and a 7 leaves both off.
        set_on(received->to_double() == binding_.active_value);
        last_value_ = received->to_double();
    }
}

ZelPanelItemCheckBox::ZelPanelItemCheckBox(QWidget* parent) : box_(adopt_widget(new QCheckBox(parent)))
{
    static int count = 0;
    box_.setText(numbered_item_text("CheckBox", ++count));
    resize_to_hint();
    add_value(Kind::string, text_selector, "text", text_capacity);
    add_value(Kind::integer, value_selector, "checked", text_capacity);
    binding_.has_active_value = true;
    binding_.has_inactive_value = true;
    const auto& state_changed = add_activation_list("stateChanged", tr("On State Changed"));
    // toggled also comes when update sets the box from a received value, so the list starts then
    // too. The lambda refers to the list itself, which has to stay in place as long as the box can
    // change.
    connect(&box_, &QAbstractButton::toggled, this, [this, &state_changed] { pull_and_activate(state_changed); });
}

void ZelPanelItemCheckBox::update(ZelTimestamp)
{
    if (!yields_to_signal() && write_if_new(box_.isChecked() ? binding_.active_value : binding_.inactive_value))
        return;
    if (const auto received = take_received_value()) {
        // Any value but the inactive one checks the box: with 0 as the inactive value, a received
        // 5 does so even if the active value is 1. A radio button needs an exact match instead.
        box_.setChecked(received->to_double() != binding_.inactive_value);
        last_value_ = received->to_double();
    }
}
