#pragma once

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

class QGraphWindow;
class QPainter;

/// A rectangular part of a graph: an axis, a curve, a cursor, the rubber band or a legend line.
///
/// Regions are no widgets. Their window lays them out, routes the mouse to them as their flags say and has them paint
/// into its painter.
class QGraphRegion : public QObject {
    Q_OBJECT

public:
    enum Flag : quint32 {
        becomes_current = 0x0001,
        selectable = 0x0002,
        scrolls_vertically = 0x0004,
        scrolls_horizontally = 0x0008,
        scales_vertically = 0x0010,
        scales_horizontally = 0x0020,
        moves_horizontally = 0x0040,
        moves_vertically = 0x0080,
        takes_double_click = 0x0100,
        has_hover_shape = 0x0200,
        snaps_to_curves = 0x0800,
        curve_area = 0x1000,
        starts_rubber_band = 0x2000,
        click_toggles_selection = 0x4000,
    };
    Q_DECLARE_FLAGS(Flags, Flag)

    QGraphRegion(QGraphWindow* window, Flags flags, Qt::CursorShape hover_shape = Qt::ArrowCursor);

    /// Shifts the region's range.
    virtual void scroll_pixels(int /*pixels*/) {}
    /// Widens the region's range on each side, or narrows it for a negative count.
    virtual void scale_pixels(int /*pixels*/) {}
    virtual void double_click_action() {}
    virtual void set_geometry(const QRect& geometry);
    virtual void move_by(int dx, int dy);
    virtual bool is_selected() const { return selected_; }
    virtual void set_selected(bool selected);
    virtual void set_visible(bool visible);
    /// The rubber band sets this flag while it is being drawn, a crossing while it snaps to curves.
    virtual void set_state_flag(bool state) { state_flag_ = state; }
    virtual void size_changed() { repaint(); }
    virtual int width_hint() const = 0;
    virtual int height_hint() const = 0;
    /// Paints what lies in `update_area`; the painter is clipped to it.
    virtual void paint(QPainter* painter, const QRect& update_area) = 0;
    /// All pixels that `paint` may touch.
    virtual QRect paint_area() const { return geometry_; }
    /// Takes over a new font of the window.
    virtual void font_metrics_update();

    QGraphWindow* window() const { return window_; }
    const QRect& geometry() const { return geometry_; }
    QPoint centre() const;
    bool is_visible() const { return visible_; }
    bool state_flag() const { return state_flag_; }
    Qt::CursorShape hover_shape() const { return hover_shape_; }

    const QString& name() const { return name_; }
    void set_name(const QString& name) { name_ = name; }
    const QString& unit() const { return unit_; }
    void set_unit(const QString& unit) { unit_ = unit; }
    /// The name, followed by the unit in brackets when there is one.
    QString caption() const;

    /// False when the layout has found no room for the region.
    bool is_placed() const { return placed_; }
    void set_placed(bool placed) { placed_ = placed; }
    bool is_current() const { return current_; }
    void set_current(bool current);
    /// Regions with a higher z get the mouse first.
    int z() const { return z_; }
    void set_z(int z) { z_ = z; }
    const QColor& color() const { return color_; }
    void set_color(const QColor& color) { color_ = color; }
    /// A signal shares its identifier with its y axis and its legend line.
    int id() const { return id_; }
    void set_id(int id) { id_ = id; }

    bool has_flag(Flag flag) const { return flags_.testFlag(flag); }
    void set_flags(Flags flags, bool on);

public slots:
    void repaint();

signals:
    /// The region needs more room than it has.
    void layout_change_required();
    /// The region was shown or hidden.
    void activity_changed();

protected:
    struct FontMetrics {
        int line_height = 0;
        int leading = 0;
        int ascent = 0;
        int descent = 0;
        int digit_width = 0;
    };

    const FontMetrics& metrics() const { return metrics_; }
    /// On a screen with a fractional scale, a line on a rectangle's edge may fall just outside it.
    static QRect with_rounding_margin(const QRect& area) { return area.adjusted(-1, -1, 1, 1); }
    /// Fills the region with the selection colour or the window's background.
    void paint_background(QPainter* painter) const;
    /// Draws a frame on the region's outermost pixels.
    void paint_outline(QPainter* painter, Qt::PenStyle style) const;

private:
    QGraphWindow* window_;
    Flags flags_;
    Qt::CursorShape hover_shape_;
    QRect geometry_;
    QString name_;
    QString unit_;
    QColor color_ = Qt::white;
    FontMetrics metrics_;
    int z_ = 0;
    int id_ = 0;
    bool selected_ = false;
    bool visible_ = false;
    bool state_flag_ = false;
    bool placed_ = true;
    bool current_ = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(QGraphRegion::Flags)
