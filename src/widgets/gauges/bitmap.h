#pragma once

#include "widgets/gauges/aligned_pixmap.h"

#include <QWidget>

/// Shows a picture on the background colour. The property names are stored in panel files.
class QtBitmap : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QPixmap pixmap READ pixmap WRITE setPixmap)
    Q_PROPERTY(QString pixmapFile READ pixmapFile WRITE setPixmapFile)
    Q_PROPERTY(int pixmapHAlign READ pixmapHAlign WRITE setPixmapHAlign)
    Q_PROPERTY(int pixmapVAlign READ pixmapVAlign WRITE setPixmapVAlign)
    Q_PROPERTY(bool pixmapSupported READ pixmapSupported)

public:
    explicit QtBitmap(QWidget* parent = nullptr, const QString& name = {}, Qt::WindowFlags flags = {});

    QPixmap pixmap() const { return picture_.pixmap; }
    void setPixmap(const QPixmap& pixmap);
    QString pixmapFile() const { return file_; }
    /// A file that cannot be read leaves only the background.
    void setPixmapFile(const QString& name);
    /// An AlignedPixmap::Alignment.
    int pixmapHAlign() const { return picture_.horizontal; }
    void setPixmapHAlign(int alignment);
    int pixmapVAlign() const { return picture_.vertical; }
    void setPixmapVAlign(int alignment);
    bool pixmapSupported() const { return true; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AlignedPixmap picture_;
    QString file_;
};
