#include "windows/panel/canvas.h"

#include "windows/panel/context_menu.h"
#include "windows/panel/editor.h"
#include "windows/panel/grid.h"
#include "windows/panel/panel.h"
#include "windows/panel/panel_item.h"

#include <QContextMenuEvent>
#include <QPainter>

namespace {

constexpr QSize contents_size(400, 350);
constexpr QMargins one_pixel(1, 1, 1, 1);

QRect frame_area(const ZelPanelItem& item)
{
    return item.widget()->geometry() + one_pixel;
}

/// A line along the rectangle's outermost pixels.
void draw_outline(QPainter& painter, const QRect& rect)
{
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
}

} // namespace

/// A clear sheet over the items, so that a picture in the background hides neither frames nor rubber band.
class ZelPanelWindow::Overlay : public QWidget {
public:
    explicit Overlay(ZelPanelWindow& canvas) : QWidget(&canvas), canvas_(canvas)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        canvas_.draw_marks(painter);
    }

private:
    const ZelPanelWindow& canvas_;
};

ZelPanelWindow::ZelPanelWindow(ZelPanel& panel) : QWidget(&panel), panel_(panel), overlay_(new Overlay(*this))
{
    setObjectName("panel_window");
    setFocusPolicy(Qt::ClickFocus);
    setAutoFillBackground(true);
}

QSize ZelPanelWindow::sizeHint() const
{
    return contents_size;
}

void ZelPanelWindow::set_editable(bool editable)
{
    overlay_->setVisible(editable);
    if (editable && isAncestorOf(focusWidget()))
        setFocus();
    update();
}

void ZelPanelWindow::item_inserted()
{
    overlay_->raise();
    update();
}

void ZelPanelWindow::update_frame(const ZelPanelItem& item)
{
    update(frame_area(item));
    overlay_->update(frame_area(item));
}

void ZelPanelWindow::set_rubber_band(const QRect& band)
{
    overlay_->update((rubber_band_ | band) + one_pixel);
    rubber_band_ = band;
}

void ZelPanelWindow::paintEvent(QPaintEvent* event)
{
    if (panel_.is_locked())
        return;

    // The dark ground is painted here: the items would inherit a dark palette or background role.
    QPainter painter(this);
    if (panel_.is_editable())
        painter.fillRect(event->rect(), palette().dark());

    if (panel_.items().empty()) {
        painter.drawText(rect(), int(Qt::AlignCenter) | Qt::TextWordWrap,
                         tr("Empty Panel Window - Use context menu (right mouse button) in order to insert new "
                            "elements."));
    } else if (panel_.is_editable()) {
        if (panel_.is_grid_on())
            draw_grid(painter, event->rect());
        // Labels and the like have no ground of their own that would show their extent.
        for (const auto& item : panel_.items())
            painter.fillRect(item->widget()->geometry(), palette().window());
    }
}

void ZelPanelWindow::draw_grid(QPainter& painter, const QRect& area) const
{
    using panel_grid::step;
    QPolygon points;
    for (int y = std::max(area.top() / step, 1) * step; y <= area.bottom(); y += step) {
        for (int x = std::max(area.left() / step, 1) * step; x <= area.right(); x += step)
            points.append({x, y});
    }
    painter.setPen(Qt::white);
    painter.drawPoints(points);
}

void ZelPanelWindow::draw_marks(QPainter& painter) const
{
    painter.setPen(Qt::red);
    for (const ZelPanelItem* item : panel_.editor().selection())
        draw_outline(painter, frame_area(*item));

    if (!rubber_band_.isEmpty()) {
        painter.setPen(QPen(Qt::yellow, 1, Qt::DotLine));
        draw_outline(painter, rubber_band_);
    }
}

void ZelPanelWindow::resizeEvent(QResizeEvent*)
{
    overlay_->resize(size());
}

void ZelPanelWindow::contextMenuEvent(QContextMenuEvent* event)
{
    run_panel_context_menu(panel_, event->globalPos());
}
