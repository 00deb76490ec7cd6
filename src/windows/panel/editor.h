#pragma once

#include <QCursor>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

class QMouseEvent;
class ZelPanel;
class ZelPanelItem;
class ZelPanelItemType;

/// Edits a panel: keeps the selection, carries out the commands on it, and takes the mouse away from the items'
/// widgets for as long as the panel is editable.
class ZelPanelEditor : public QObject {
    Q_OBJECT

public:
    explicit ZelPanelEditor(ZelPanel& panel);

    /// For the panel: an item has come, an item is about to go, the panel has stopped being editable.
    void watch(ZelPanelItem& item);
    void forget(const ZelPanelItem& item);
    void end_editing();

    /// In the order in which the items were selected.
    const std::vector<ZelPanelItem*>& selection() const { return selection_; }
    bool is_item_selected(const ZelPanelItem* item) const;
    /// Selects the item, if there is one, alone or in addition.
    void set_selected_item(ZelPanelItem* item, bool add);

    bool is_snapping() const { return snapping_; }
    void set_snapping(bool on) { snapping_ = on; }

    // Commands; each marks the panel as changed.

    ZelPanelItem& insert_new_item(const ZelPanelItemType& type, QPoint position);
    void delete_selected_item();
    void align_selected_items();
    void change_selected_widgets(const std::function<void(QWidget&)>& change);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Where the mouse has taken hold of a selected item. Without an edge it moves the whole selection.
    struct Drag {
        ZelPanelItem* item;
        Qt::Edges edges;
        QPoint reference; ///< on the screen, snapped
    };

    /// What a widget showed before the editor gave it a cursor.
    struct FormerCursor {
        QPointer<QWidget> widget;
        std::optional<QCursor> cursor;
    };

    QPoint snap_to_grid(QPoint point) const;
    ZelPanelItem* item_of(const QWidget* widget) const;

    void canvas_mouse_event(const QMouseEvent& event);
    void select_within(const QRect& band);

    /// True when the widget is not to see the event.
    bool item_event(ZelPanelItem& item, QEvent& event);
    void item_pressed(ZelPanelItem& item, const QMouseEvent& event);
    void item_mouse_moved(ZelPanelItem& item, const QMouseEvent& event);
    void drag_to(QPoint position);

    void update_edit_cursor(const ZelPanelItem& item, QPoint screen_position);
    void restore_cursors();

    ZelPanel& panel_;
    std::vector<ZelPanelItem*> selection_;
    bool snapping_ = true;
    std::optional<Drag> drag_;
    std::optional<QPoint> rubber_band_origin_; ///< on the canvas, snapped
    std::vector<FormerCursor> former_cursors_;
};
