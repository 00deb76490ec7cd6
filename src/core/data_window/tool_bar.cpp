/*
 * Lays out small flat buttons and other controls in a framed row. Whatever is added goes through
 * `append`, which places it before a stretch that the constructor puts at the end, so the controls
 * stay at the left.
 */
#include "core/data_window/tool_bar.h"

#include <QBoxLayout>
#include <QMenu>

namespace {

constexpr QSize icon_size(16, 16);
constexpr int separator_width = 2;

/// Without room for all controls, it lets the last ones run past the edge instead of piling them up.
class ClippedRow : public QHBoxLayout {
public:
    using QHBoxLayout::QHBoxLayout;

    void setGeometry(const QRect& area) override
    {
        // If the bar is 100 pixels wide and the row needs 180, the row is laid out at 180.
        QHBoxLayout::setGeometry({area.topLeft(), area.size().expandedTo(minimumSize())});
    }
};

} // namespace

ZelToolBar::ZelToolBar(QWidget* parent) : QFrame(parent), row_(new ClippedRow(this))
{
    setFrameStyle(int(QFrame::StyledPanel) | QFrame::Raised);
    setBackgroundRole(QPalette::Button);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row_->setContentsMargins(1, 1, 1, 1);
    row_->setSpacing(2);
    row_->addStretch();
}

void ZelToolBar::append(QWidget* widget, const QString& tip)
{
    if (!tip.isEmpty())
        widget->setToolTip(tip);
    // The stretch is the last item: with two widgets the count is 3, and the new one goes in at 2.
    row_->insertWidget(row_->count() - 1, widget);
}

void ZelToolBar::add_separator()
{
    auto* line = add_widget(new QFrame(this));
    line->setFrameStyle(int(QFrame::VLine) | QFrame::Sunken);
    line->setMinimumWidth(separator_width);
}

QToolButton* ZelToolBar::add_button(const QString& icon, const QString& tip)
{
    auto* button = add_widget(new QToolButton(this), tip);
    button->setObjectName(icon);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(ZelToolBar::icon(icon));
    button->setIconSize(icon_size);
    // Comes after the icon and its size, on which the hint depends.
    button->setFixedSize(button->sizeHint());
    return button;
}

QSize ZelToolBar::minimumSizeHint() const
{
    return {icon_size.width(), sizeHint().height()};
}

void add_button_entry(QMenu& menu, const QString& text, QToolButton& button)
{
    QAction* action = menu.addAction(text, &button, &QToolButton::click);
    // The state is copied once and does not follow the button later, so build the menu when it is
    // about to open.
    action->setCheckable(true);
    action->setChecked(button.isChecked());
    action->setEnabled(button.isEnabled());
}
