#pragma once

#include <QStringList>

#include <memory>
#include <vector>

class QWidget;
class ZelPanelItem;

/// A kind of panel item.
class ZelPanelItemType {
public:
    /// The submenus of "Insert New Item".
    enum class Group { analog_input, analog_output, control, decoration, data };
    using Factory = std::unique_ptr<ZelPanelItem> (*)(QWidget* parent);

    /// `properties` lists, with commas, those that follow "name" and "geometry".
    ZelPanelItemType(const char* name, Group group, Factory factory, const QString& properties);

    /// The name under which panels store the type.
    const QString& name() const { return name_; }
    /// The name in the user's language.
    QString title() const;
    Group group() const { return group_; }
    /// The names of what is stored of the widget, in order; see stored_property.h.
    const QStringList& properties() const { return properties_; }

    std::unique_ptr<ZelPanelItem> create(QWidget* parent) const;

private:
    QString name_;
    Group group_;
    Factory factory_;
    QStringList properties_;
};

/// In the order of the insert menu.
const std::vector<ZelPanelItemType>& panel_item_types();

/// Case-sensitive; null for an unknown name.
const ZelPanelItemType* find_panel_item_type(const QString& name);
