#pragma once

#include <QObject>

#include <initializer_list>

class QCheckBox;
class ZelPanelItem;

namespace Ui {
class DialogControlPropertiesBase;
}

/// The part of the control properties dialog that edits one aspect of an item.
class ControlSettingsSection : public QObject {
public:
    using Form = Ui::DialogControlPropertiesBase;

    /// Shows the item's settings, and removes the fields and pages of those that it lacks. Called once.
    virtual void fill(const ZelPanelItem& item) = 0;
    /// Writes what the user has changed, and nothing else.
    virtual void apply(ZelPanelItem& item) const = 0;

protected:
    explicit ControlSettingsSection(const Form& form) : form_(form) {}

    QWidget* dialog() const;
    void remove_page(QWidget* page) const;
    static void hide_all(std::initializer_list<QWidget*> widgets);
    static void enable_while_checked(QCheckBox* box, std::initializer_list<QWidget*> fields);

    const Form& form_;
};
