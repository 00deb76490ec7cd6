// The selection and the commands on it.

#include "windows/panel/editor.h"

#include "windows/panel/canvas.h"
#include "windows/panel/grid.h"
#include "windows/panel/panel.h"
#include "windows/panel/panel_item.h"

ZelPanelEditor::ZelPanelEditor(ZelPanel& panel) : panel_(panel)
{
    panel.canvas().installEventFilter(this);
}

void ZelPanelEditor::watch(ZelPanelItem& item)
{
    item.widget()->setSizeIncrement(panel_grid::step, panel_grid::step);
    for (QWidget* widget : item.all_widgets()) {
        widget->installEventFilter(this);
        widget->setMouseTracking(true);
    }
}

void ZelPanelEditor::forget(const ZelPanelItem& item)
{
    std::erase(selection_, &item);
    drag_.reset();
}

void ZelPanelEditor::end_editing()
{
    set_selected_item(nullptr, false);
    drag_.reset();
    rubber_band_origin_.reset();
    panel_.canvas().set_rubber_band({});
    restore_cursors();
}

bool ZelPanelEditor::is_item_selected(const ZelPanelItem* item) const
{
    return std::ranges::find(selection_, item) != selection_.end();
}

void ZelPanelEditor::set_selected_item(ZelPanelItem* item, bool add)
{
    if (!add) {
        for (const ZelPanelItem* selected : std::exchange(selection_, {}))
            panel_.canvas().update_frame(*selected);
    }
    if (item && !is_item_selected(item)) {
        selection_.push_back(item);
        panel_.canvas().update_frame(*item);
    }
}

QPoint ZelPanelEditor::snap_to_grid(QPoint point) const
{
    return snapping_ ? panel_grid::snapped(point) : point;
}

ZelPanelItem& ZelPanelEditor::insert_new_item(const ZelPanelItemType& type, QPoint position)
{
    ZelPanelItem& item = panel_.insert_new_item(type);
    item.widget()->move(snap_to_grid(position));
    if (snapping_)
        item.widget()->resize(panel_grid::snapped(item.size_hint()));
    item.widget()->show();
    panel_.set_changed(true);
    return item;
}

void ZelPanelEditor::delete_selected_item()
{
    if (selection_.empty())
        return;
    while (!selection_.empty())
        panel_.delete_item(*selection_.back());
    panel_.set_changed(true);
}

void ZelPanelEditor::align_selected_items()
{
    change_selected_widgets([](QWidget& widget) { widget.setGeometry(panel_grid::aligned(widget.geometry())); });
}

void ZelPanelEditor::change_selected_widgets(const std::function<void(QWidget&)>& change)
{
    for (const ZelPanelItem* item : selection_) {
        panel_.canvas().update_frame(*item);
        change(*item->widget());
        panel_.canvas().update_frame(*item);
    }
    if (!selection_.empty())
        panel_.set_changed(true);
}
