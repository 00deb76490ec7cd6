#pragma once

#include <QFrame>
#include <QToolButton>

class QHBoxLayout;
class QMenu;

/// The row of controls at the top of a data window, filled from left to right.
class ZelToolBar : public QFrame {
    Q_OBJECT

public:
    explicit ZelToolBar(QWidget* parent = nullptr);

    template <class Widget>
    Widget* add_widget(Widget* widget, const QString& tip = {})
    {
        append(widget, tip);
        return widget;
    }
    void add_separator();

    static QIcon icon(const QString& name) { return QIcon(":/icons/" + name + ".svg"); }
    /// `icon` names the picture, and is the button's object name too.
    QToolButton* add_button(const QString& icon, const QString& tip);

    template <class Receiver, class Slot>
    QToolButton* add_button(const QString& icon, const QString& tip, Receiver* receiver, Slot clicked)
    {
        QToolButton* button = add_button(icon, tip);
        connect(button, &QToolButton::clicked, receiver, clicked);
        return button;
    }

    /// A button that stays down.
    template <class Receiver, class Slot>
    QToolButton* add_toggle(const QString& icon, const QString& tip, Receiver* receiver, Slot toggled)
    {
        QToolButton* button = add_button(icon, tip);
        button->setCheckable(true);
        connect(button, &QToolButton::toggled, receiver, toggled);
        return button;
    }

    /// A long row does not keep its window from being made narrow.
    QSize minimumSizeHint() const override;

private:
    void append(QWidget* widget, const QString& tip);

    QHBoxLayout* row_;
};

/// Adds a menu entry that stands for a toggle button: it is enabled and checked as the button is, and clicks it.
void add_button_entry(QMenu& menu, const QString& text, QToolButton& button);
