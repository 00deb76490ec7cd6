#pragma once

#include <QComboBox>
#include <QPersistentModelIndex>

/// A combo box of named colours. Its optional last entry, "More...", adds one from the colour dialog.
///
/// The two signals hide those of QComboBox that report an index.
class QtColorComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit QtColorComboBox(QWidget* parent = nullptr, const char* name = nullptr);

    void setMoreItemShown(bool shown);
    /// Appends for a negative index; no entry goes behind "More...".
    void insertColor(const QColor& color, const QString& name, int index = -1);
    /// Invalid for "More..." and where there is no entry.
    QColor color(int index) const;
    QColor currentColor() const { return color(currentIndex()); }
    /// Makes the first entry of that colour current, if there is one.
    void setCurrentColor(const QColor& color);

    QSize sizeHint() const override;

signals:
    void highlighted(const QColor& color);
    void activated(const QColor& color);

private slots:
    void emitHighlightedColor(int index);
    void emitActivatedColor(int index);

private:
    int colorCount() const { return count() - (more_shown_ ? 1 : 0); }
    bool isMoreItem(int index) const { return more_shown_ && index == colorCount(); }
    void rememberColorEntry(int index);
    void chooseUserColor();

    QPersistentModelIndex last_color_entry_;
    int user_color_count_ = 0;
    bool more_shown_ = false;
};
