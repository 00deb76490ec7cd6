#pragma once

#include <QLabel>

/// A status-line field: a rich-text prefix and, in bold, as much of the end of a text as fits on one line.
class ZelPrefixLabel : public QLabel {
public:
    explicit ZelPrefixLabel(QString prefix, QWidget* parent = nullptr);

    /// Plain text.
    void set_text(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit_text();
    int width_needed(const QString& text) const;

    QString prefix_;
    QString full_text_;
    QString shown_text_;
    int fitted_width_ = -1;
};
