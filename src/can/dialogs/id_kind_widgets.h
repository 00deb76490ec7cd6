#pragma once

#include <QWidget>

/// Finds the widgets of a form that has each of them twice, for standard and for extended identifiers.
class IdKindWidgets {
public:
    IdKindWidgets(const QWidget& parent, bool extended) : parent_(parent), kind_(extended ? "ext" : "std") {}

    /// "lv_%1" names `lv_std` or `lv_ext`, which must exist.
    template <class Widget>
    Widget* get(const QString& name) const
    {
        auto* widget = parent_.findChild<Widget*>(name.arg(kind_));
        Q_ASSERT(widget);
        return widget;
    }

private:
    const QWidget& parent_;
    QString kind_;
};
