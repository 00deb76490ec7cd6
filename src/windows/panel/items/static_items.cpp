/*
 * Creates the items that only decorate a panel. Each constructor makes a widget, hands it to the
 * base class and sizes it to its hint, which labels and lines enlarge.
 */
#include "windows/panel/items/static_items.h"

#include "widgets/gauges/bitmap.h"
#include "windows/panel/grid.h"
#include "windows/panel/items/item_widgets.h"

#include <QGroupBox>
#include <QLabel>

namespace {
constexpr int line_length = 50;
}

ZelPanelItemTextLabel::ZelPanelItemTextLabel(QWidget* parent)
{
    // Shared by all panels and never lowered, so the numbers of deleted labels are not used again
    // while the program runs.
    static int count = 0;
    adopt_widget(new QLabel(numbered_item_text("TextLabel", ++count), parent));
    resize_to_hint();
}

QSize ZelPanelItemTextLabel::size_hint() const
{
    // A label has no margin of its own, so rounding to the grid would cut its last letter.
    return ZelPanelItem::size_hint() + QSize(panel_grid::step / 2, 0);
}

ZelPanelItemGroupBox::ZelPanelItemGroupBox(QWidget* parent)
{
    static int count = 0;
    // Lowered so that a box added later does not cover the items it is meant to frame.
    adopt_widget(new QGroupBox(numbered_item_text("GroupBox", ++count), parent)).lower();
    resize_to_hint();
}

ZelPanelItemLine::ZelPanelItemLine(QWidget* parent, Qt::Orientation orientation) : orientation_(orientation)
{
    // Both orientations share this counter: a horizontal line followed by a vertical one gives
    // "hline_1" and "vline_2".
    static int count = 0;
    const bool horizontal = orientation == Qt::Horizontal;
    auto& line = adopt_widget(new QFrame(parent));
    line.setObjectName((horizontal ? "hline_" : "vline_") + QString::number(++count));
    line.setFrameShadow(QFrame::Sunken);
    line.setFrameShape(horizontal ? QFrame::HLine : QFrame::VLine);
    resize_to_hint();
}

QSize ZelPanelItemLine::size_hint() const
{
    // A bare line frame asks for hardly any length, so 50 pixels are added along its direction
    // only.
    return ZelPanelItem::size_hint() + (orientation_ == Qt::Horizontal ? QSize(line_length, 0) : QSize(0, line_length));
}

ZelPanelItemBitmap::ZelPanelItemBitmap(QWidget* parent)
{
    adopt_widget(new QtBitmap(parent));
    resize_to_hint();
}
