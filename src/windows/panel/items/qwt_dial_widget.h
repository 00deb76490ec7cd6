#pragma once

#include <qwt_dial.h>

/// The dial of a panel. It stays square while one of its sides is dragged.
class ZelQwtDial : public QwtDial {
    Q_OBJECT

public:
    explicit ZelQwtDial(QWidget* parent);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void drawContents(QPainter* painter) const override;
};
