#include "core/application/splash.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr QSize picture_size(520, 300);
}

Splash::Splash() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName("Splash");
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    setPalette(QPalette(Qt::darkRed));

    auto* picture = new QLabel(this);
    picture->setObjectName("picture");
    picture->setPixmap(QIcon(":/icons/splash.svg").pixmap(picture_size));
    picture->setMargin(5);
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* layout = new QVBoxLayout(this);
    layout->setObjectName("SplashBaseLayout");
    layout->setContentsMargins({});
    layout->addWidget(picture);
    adjustSize();
    move(QGuiApplication::primaryScreen()->geometry().center() - rect().center());
}

void Splash::close_after(int milliseconds)
{
    armed_ = true;
    QTimer::singleShot(milliseconds, this, &QWidget::close);
}

void Splash::mouseMoveEvent(QMouseEvent*)
{
    if (armed_)
        close();
}
