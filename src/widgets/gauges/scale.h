#pragma once

#include "widgets/gauges/aligned_pixmap.h"
#include "widgets/gauges/scale_raster.h"

#include <QPicture>
#include <QWidget>

#include <vector>

/// One label of a scale.
struct ScaleLabel {
    /// The size of the text; the top left corner is the start of its baseline.
    QRect rect;
    QString text;
    double value = 0.0;
};

/// Base of the gauges that show a value against a scale.
///
/// What does not depend on the value is drawn once into a buffer; a new value only paints the buffer and the
/// indicator over it. The property names are stored in panel files.
class QtScale : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double scaleMin READ scaleMin WRITE setScaleMin)
    Q_PROPERTY(double scaleDist READ scaleDist WRITE setScaleDist)
    Q_PROPERTY(double rangeMin READ rangeMin WRITE setRangeMin)
    Q_PROPERTY(double rangeMax READ rangeMax WRITE setRangeMax)
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(bool paintLabels READ paintLabels WRITE enableLabels)
    Q_PROPERTY(bool paintScale READ paintScale WRITE setPaintScale)
    Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly)
    Q_PROPERTY(QPixmap pixmap READ pixmap WRITE setPixmap)
    Q_PROPERTY(QString pixmapFile READ pixmapFile WRITE setPixmapFile)
    Q_PROPERTY(int pixmapHAlign READ pixmapHAlign WRITE setPixmapHAlign)
    Q_PROPERTY(int pixmapVAlign READ pixmapVAlign WRITE setPixmapVAlign)
    Q_PROPERTY(bool pixmapSupported READ pixmapSupported)
    Q_PROPERTY(QString pictureFile READ pictureFile WRITE setPictureFile)
    Q_PROPERTY(double pictureHScale READ pictureHScale WRITE setPictureHScale)
    Q_PROPERTY(double pictureVScale READ pictureVScale WRITE setPictureVScale)
    Q_PROPERTY(bool pictureSupported READ pictureSupported)

public:
    double value() const { return value_; }

    double rangeMin() const { return range_min_; }
    double rangeMax() const { return range_max_; }
    void setRange(double min, double max);
    void setRangeMin(double min) { setRange(min, range_max_); }
    void setRangeMax(double max) { setRange(range_min_, max); }

    double scaleMin() const { return raster_.origin; }
    /// The distance between ticks; 0 while the step cannot be drawn in the current range.
    double scaleDist() const { return raster_usable_ ? raster_.step : 0.0; }
    /// Fixes the ticks at min + k × dist and ends the automatic choice of the step for good.
    void setScale(double min, double dist);
    void setScaleMin(double min) { setScale(min, raster_.step); }
    void setScaleDist(double dist) { setScale(raster_.origin, dist); }
    const std::vector<ScaleLabel>& labels() const { return labels_; }
    /// Whether the labels are switched on and the gauge has room for them.
    bool labelsShown() const { return labels_shown_; }

    QString text() const { return text_; }
    void setText(const QString& text);
    bool paintLabels() const { return paint_labels_; }
    void enableLabels(bool on);
    bool paintScale() const { return paint_scale_; }
    void setPaintScale(bool on);
    /// Only stored: a gauge takes no input in any case.
    bool isReadOnly() const { return read_only_; }
    void setReadOnly(bool read_only) { read_only_ = read_only; }

    QPixmap pixmap() const { return background_.pixmap; }
    void setPixmap(const QPixmap& pixmap);
    QString pixmapFile() const { return pixmap_file_; }
    void setPixmapFile(const QString& name);
    /// An AlignedPixmap::Alignment.
    int pixmapHAlign() const { return background_.horizontal; }
    void setPixmapHAlign(int alignment);
    int pixmapVAlign() const { return background_.vertical; }
    void setPixmapVAlign(int alignment);
    virtual bool pixmapSupported() const { return true; }

    /// The picture that replaces the needle of a round gauge. It points up in its own drawing.
    const QPicture& picture() const { return picture_; }
    void setPicture(const QPicture& picture);
    QString pictureFile() const { return picture_file_; }
    /// Loads the needle picture from an SVG file; one that cannot be read brings back the drawn needle.
    void setPictureFile(const QString& name);
    double pictureHScale() const { return picture_h_scale_; }
    void setPictureHScale(double factor);
    double pictureVScale() const { return picture_v_scale_; }
    void setPictureVScale(double factor);
    virtual bool pictureSupported() const { return true; }

    QSize sizeHint() const override;

public slots:
    /// A value outside the range is stored as it is.
    virtual void setValue(double value);

protected:
    static constexpr int tick_length = 6;

    QtScale(QWidget* parent, const QString& name, Qt::WindowFlags flags);

    /// Chooses the step unless it was fixed, then rebuilds labels and layout.
    virtual void calcScale();
    /// The number of steps that the automatic choice aims at first.
    virtual int targetSteps() const;
    /// Rebuilds the label list: by default the numbers of the raster.
    virtual void makeLabels();
    virtual QString labelText(double value, int decimals) const;
    /// Computes the geometry, places the labels and sets labels_shown_.
    virtual void layoutScale() = 0;
    /// Draws what does not depend on the value, over the background colour.
    virtual void drawBackground(QPainter& painter) = 0;
    /// Draws what depends on the value.
    virtual void drawIndicator(QPainter& painter) = 0;

    /// Runs after every change that can move the scale.
    void rebuild();
    /// Drops the buffer, so that the next paint event renders it anew.
    void redraw();

    void addLabel(const QString& text, double value);
    /// The largest label width and height; empty while the labels are switched off.
    QSize largestLabel() const;
    void drawLabels(QPainter& painter) const;
    void drawPixmap(QPainter& painter);
    /// Keeps mouse buttons, moves and the wheel from reaching the parent.
    void swallowMouseEvents() { swallows_mouse_ = true; }

    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    std::vector<ScaleLabel> labels_;
    bool labels_shown_ = false;

private:
    bool labelsOverlap() const;
    void renderBuffer();

    QPixmap buffer_;
    AlignedPixmap background_;
    QPicture picture_;
    QString text_;
    QString pixmap_file_;
    QString picture_file_;
    ScaleRaster raster_{.origin = -10.0, .step = 1.0};
    double range_min_ = -10.0;
    double range_max_ = 10.0;
    double value_ = 0.0;
    double picture_h_scale_ = 1.0;
    double picture_v_scale_ = 1.0;
    bool raster_usable_ = true;
    bool auto_scale_ = true;
    bool paint_scale_ = true;
    bool paint_labels_ = true;
    bool read_only_ = true;
    bool swallows_mouse_ = false;
};
