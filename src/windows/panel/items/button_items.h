#pragma once

#include "windows/panel/items/control_item.h"

class QAbstractButton;
class ZelPanelPushButton;
struct ZelPanelRadioGroup;

/// Writes its active value while it is held down, and the inactive one otherwise.
class ZelPanelItemPushButton : public ZelPanelControlItem {
public:
    explicit ZelPanelItemPushButton(QWidget* parent);

    void startup() override;
    void update(ZelTimestamp now) override;

private:
    QAbstractButton& button_;
    /// A click between two updates counts too.
    bool pressed_since_update_ = false;
};

/// Brings up the data windows that it names.
class ZelPanelItemPanelButton : public ZelPanelItem {
public:
    explicit ZelPanelItemPanelButton(QWidget* parent);

private:
    void button_clicked() const;

    ZelPanelPushButton& button_;
};

/// Stands for one value of its signal. The buttons of all panels whose signals have one name exclude each other.
class ZelPanelItemRadioButton : public ZelPanelControlItem {
public:
    explicit ZelPanelItemRadioButton(QWidget* parent);
    ~ZelPanelItemRadioButton() override;

    void startup() override;
    void update(ZelTimestamp now) override;

private:
    void button_clicked();
    void set_on(bool on);
    void leave_radio_group();

    QAbstractButton& button_;
    ZelScriptActivationList& state_changed_;
    ZelPanelRadioGroup* group_ = nullptr; ///< null unless the signal was found at the latest start
};

/// Writes its active or inactive value, and is checked by every received value but the inactive one.
class ZelPanelItemCheckBox : public ZelPanelControlItem {
public:
    explicit ZelPanelItemCheckBox(QWidget* parent);

    void update(ZelTimestamp now) override;

private:
    QAbstractButton& box_;
};
