#pragma once

#include <QWidget>

class ZelPanel;
class ZelPanelItem;

/// The surface of a panel and the parent of its items' widgets. While the panel is edited it shows the grid below the
/// items, and the selection frames and the rubber band above them.
class ZelPanelWindow : public QWidget {
    Q_OBJECT

public:
    explicit ZelPanelWindow(ZelPanel& panel);

    void set_editable(bool editable);
    /// Keeps the frames above the new widget.
    void item_inserted();

    /// Repaints where the item's selection frame is, or was.
    void update_frame(const ZelPanelItem& item);
    const QRect& rubber_band() const { return rubber_band_; }
    void set_rubber_band(const QRect& band);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    class Overlay;

    void draw_grid(QPainter& painter, const QRect& area) const;
    void draw_marks(QPainter& painter) const;

    ZelPanel& panel_;
    Overlay* overlay_;
    QRect rubber_band_;
};
