#pragma once

#include <QObject>

class QLineEdit;
class QToolButton;
class ZelToolBar;

/// The "Find:" field of a list window with its two buttons. It appends them to the tool bar, which owns it.
class ZelSearchControls : public QObject {
    Q_OBJECT

public:
    explicit ZelSearchControls(ZelToolBar& bar);

    /// The buttons work while the list can be searched and the field holds a text.
    void set_searchable(bool searchable);

signals:
    void search_requested(const QString& text, bool upward);

private:
    QToolButton* add_button(ZelToolBar& bar, const QString& icon, const QString& tip, bool upward);

    QLineEdit* text_;
    QToolButton* down_button_;
    QToolButton* up_button_;
    bool searchable_ = false;
};
