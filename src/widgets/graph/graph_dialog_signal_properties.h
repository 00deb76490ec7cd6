#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class QGraphDialogSignalPropertiesBase;
}

/// Edits a curve's colour and the limits of its y axis.
class QGraphDialogSignalProperties : public QDialog {
    Q_OBJECT

public:
    explicit QGraphDialogSignalProperties(QWidget* parent = nullptr, const char* name = nullptr);
    ~QGraphDialogSignalProperties() override;

    bool user_limits() const;
    void set_user_limits(bool on);
    const QColor& color() const { return color_; }
    void set_color(const QColor& color);
    /// 0 while the field holds no number.
    double upper() const;
    double lower() const;
    void set_limits(double upper, double lower);

private slots:
    void state_changed();
    void open_color_dialog();

private:
    std::unique_ptr<Ui::QGraphDialogSignalPropertiesBase> ui_;
    QColor color_;
};
