/*
 * Keeps the value, range, raster and decoration of a gauge and decides how much work each change
 * costs. Changes to the geometry go through rebuild(), which runs calcScale() and drops the
 * buffer; changes to the static drawing alone go through redraw(); a new value or needle picture
 * just schedules a paint. The paint event renders the buffer if it is missing, copies it and lets
 * the subclass draw its indicator on top.
 */
#include "widgets/gauges/scale.h"

#include "base/paths.h"

#include <QEvent>
#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>

namespace {

constexpr int default_target_steps = 40;
constexpr int min_target_steps = 2;

// Records the drawing as painter commands, so it is not tied to a pixel size. Every failure gives
// a null picture, which callers can test with isNull().
QPicture load_svg(const QString& name)
{
    const QFileInfo file(name);
    if (!file.isFile() || !file.isReadable())
        return QPicture();
    QSvgRenderer renderer(name);
    const QRect bounds(QPoint(), renderer.defaultSize());
    if (!renderer.isValid() || bounds.isEmpty())
        return QPicture();

    QPicture picture;
    QPainter painter(&picture);
    renderer.render(&painter, bounds);
    painter.end();
    // Without this the picture would report the extent of what was drawn and lose the empty
    // margins of the SVG.
    picture.setBoundingRect(bounds);
    return picture;
}

bool is_mouse_input(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove || type == QEvent::Wheel;
}

} // namespace

QtScale::QtScale(QWidget* parent, const QString& name, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    setObjectName(name);
}

void QtScale::setValue(double value)
{
    if (value == value_)
        return;
    value_ = value;
    update();
}

void QtScale::setRange(double min, double max)
{
    if (min == range_min_ && max == range_max_)
        return;
    range_min_ = min;
    range_max_ = max;
    rebuild();
}

void QtScale::setScale(double min, double dist)
{
    // While the step is still chosen automatically, even an identical raster must pass, because
    // the call has to clear auto_scale_.
    if (!auto_scale_ && min == raster_.origin && dist == raster_.step)
        return;
    raster_ = {min, dist};
    auto_scale_ = false;
    rebuild();
}

void QtScale::setText(const QString& text)
{
    text_ = text;
    rebuild();
}

void QtScale::enableLabels(bool on)
{
    paint_labels_ = on;
    rebuild();
}

void QtScale::setPaintScale(bool on)
{
    paint_scale_ = on;
    rebuild();
}

void QtScale::setPixmap(const QPixmap& pixmap)
{
    background_.pixmap = pixmap;
    redraw();
}

void QtScale::setPixmapFile(const QString& name)
{
    // The name is kept as given, so that the property reads back unchanged; just the path to load
    // is converted.
    pixmap_file_ = name;
    setPixmap(QPixmap(native_stored_path(name)));
}

void QtScale::setPixmapHAlign(int alignment)
{
    background_.horizontal = alignment;
    redraw();
}

void QtScale::setPixmapVAlign(int alignment)
{
    background_.vertical = alignment;
    redraw();
}

void QtScale::setPicture(const QPicture& picture)
{
    picture_ = picture;
    update();
}

void QtScale::setPictureFile(const QString& name)
{
    picture_file_ = name;
    setPicture(load_svg(native_stored_path(name)));
}

void QtScale::setPictureHScale(double factor)
{
    picture_h_scale_ = factor;
    update();
}

void QtScale::setPictureVScale(double factor)
{
    picture_v_scale_ = factor;
    update();
}

QSize QtScale::sizeHint() const
{
    return {50, 50};
}

// Tries ever coarser rasters until neighbouring labels no longer overlap: from 40 the targets are
// 20, 10, 5 and 2. layoutScale() has to run before each test, since it places the labels. A fixed
// step gets a single pass and keeps its labels even if they overlap.
void QtScale::calcScale()
{
    int target = targetSteps();
    do {
        if (auto_scale_)
            raster_ = ScaleRaster::fitting(range_min_, range_max_, target);
        makeLabels();
        layoutScale();
        if (!auto_scale_ || !labelsOverlap())
            return;
        target /= 2;
    } while (target >= min_target_steps);

    // No target fitted, so ticks and labels are given up and the layout is redone without them.
    // auto_scale_ stays set, so the next rebuild tries again.
    raster_.step = 0.0;
    labels_.clear();
    layoutScale();
}

int QtScale::targetSteps() const
{
    return default_target_steps;
}

void QtScale::makeLabels()
{
    labels_.clear();
    const auto values = raster_.values(range_min_, range_max_);
    // An unusable raster makes scaleDist() report 0 but keeps the step, which takes effect again
    // once the range suits it.
    raster_usable_ = values.has_value();
    if (!values)
        return;
    const int decimals = raster_.decimals();
    for (const double value : *values)
        addLabel(labelText(value, decimals), value);
}

QString QtScale::labelText(double value, int decimals) const
{
    return QString::number(value, 'f', decimals);
}

void QtScale::addLabel(const QString& text, double value)
{
    const QFontMetrics metrics = fontMetrics();
    // The rectangle has just its size here; layoutScale() moves it into place.
    labels_.push_back({QRect(0, 0, metrics.horizontalAdvance(text), metrics.height()), text, value});
}

QSize QtScale::largestLabel() const
{
    QSize largest(0, 0);
    if (paint_labels_) {
        for (const ScaleLabel& label : labels_)
            largest = largest.expandedTo(label.rect.size());
    }
    return largest;
}

// Compares neighbours in list order, not the last label with the first. Labels that are not shown
// count as not overlapping.
bool QtScale::labelsOverlap() const
{
    const auto intersect = [](const ScaleLabel& a, const ScaleLabel& b) { return a.rect.intersects(b.rect); };
    return labels_shown_ && std::ranges::adjacent_find(labels_, intersect) != labels_.end();
}

void QtScale::rebuild()
{
    calcScale();
    redraw();
}

void QtScale::redraw()
{
    // A null buffer marks the static drawing as outdated, so several changes before the next paint
    // event cost one rendering.
    buffer_ = QPixmap();
    update();
}

void QtScale::drawLabels(QPainter& painter) const
{
    if (!labels_shown_)
        return;
    painter.setPen(palette().color(QPalette::WindowText));
    for (const ScaleLabel& label : labels_)
        painter.drawText(label.rect.topLeft(), label.text);
}

void QtScale::drawPixmap(QPainter& painter)
{
    background_.draw(painter, size());
}

void QtScale::renderBuffer()
{
    // Sized in device pixels but drawn in widget coordinates: 50 × 50 at a ratio of 2 gives 100 ×
    // 100 pixels.
    buffer_ = QPixmap(size() * devicePixelRatioF());
    buffer_.setDevicePixelRatio(devicePixelRatioF());
    buffer_.fill(palette().color(QPalette::Window));
    QPainter painter(&buffer_);
    // A painter on a pixmap does not take over the widget's font, with which the labels were
    // measured.
    painter.setFont(font());
    painter.setRenderHint(QPainter::Antialiasing);
    drawBackground(painter);
}

bool QtScale::event(QEvent* event)
{
    if (swallows_mouse_ && is_mouse_input(event->type())) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void QtScale::changeEvent(QEvent* event)
{
    const QEvent::Type type = event->type();
    // A font changes the label sizes and so the layout; the other changes affect colours alone.
    if (type == QEvent::FontChange)
        rebuild();
    else if (type == QEvent::PaletteChange || type == QEvent::EnabledChange || type == QEvent::ActivationChange)
        redraw();
    QWidget::changeEvent(event);
}

void QtScale::resizeEvent(QResizeEvent* event)
{
    // Also builds the first scale: the constructor cannot call the pure virtual layoutScale(), but
    // Qt sends a resize event before a widget is first shown.
    rebuild();
    QWidget::resizeEvent(event);
}

void QtScale::paintEvent(QPaintEvent*)
{
    // The ratio changes when the window moves to a screen with another scaling.
    if (buffer_.isNull() || buffer_.devicePixelRatio() != devicePixelRatioF())
        renderBuffer();
    QPainter painter(this);
    painter.drawPixmap(0, 0, buffer_);
    painter.setRenderHint(QPainter::Antialiasing);
    drawIndicator(painter);
}
