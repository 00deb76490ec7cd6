#include "simrec/video_view.h"

#include "simrec/video/video_output.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

#include <utility>

namespace {

constexpr QSize default_size(320, 240);

} // namespace

ZelVideoPicture::ZelVideoPicture(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ZelVideoPicture::show_output(ZelVideoOutput& output)
{
    if (output_)
        disconnect(output_, nullptr, this, nullptr);
    output_ = &output;
    connect(output_, &ZelVideoOutput::frame_changed, this, qOverload<>(&QWidget::update));
    update();
}

void ZelVideoPicture::hold(std::optional<QImage> frame)
{
    held_ = std::move(frame);
    update();
}

QImage ZelVideoPicture::shown() const
{
    if (held_)
        return *held_;
    return output_ ? output_->frame() : QImage();
}

QSize ZelVideoPicture::sizeHint() const
{
    const QImage frame = shown();
    return frame.isNull() ? default_size : frame.size();
}

void ZelVideoPicture::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QImage frame = shown();
    if (frame.isNull())
        return;
    QRect target(QPoint(), frame.size().scaled(size(), Qt::KeepAspectRatio));
    target.moveCenter(rect().center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, frame);
}

bool ZelVideoPicture::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != this || event->type() != QEvent::KeyPress || !isWindow() ||
        static_cast<const QKeyEvent*>(event)->key() != Qt::Key_Escape)
        return false;
    emit close_requested();
    return true;
}

void ZelVideoPicture::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (isWindow())
        emit close_requested();
    else
        QWidget::mouseDoubleClickEvent(event);
}

ZelVideoView::ZelVideoView(QWidget* parent) : ZelVideoPicture(parent), output_(new ZelVideoOutput(this))
{
    show_output(*output_);
    connect(output_, &ZelVideoOutput::full_screen_toggle_requested, this, &ZelVideoView::toggle_full_screen);
    connect(output_, &ZelVideoOutput::full_screen_end_requested, this, &ZelVideoView::leave_full_screen);
}

ZelVideoView::~ZelVideoView() = default;

void ZelVideoView::toggle_full_screen()
{
    if (full_screen_) {
        full_screen_.reset();
        activateWindow();
        return;
    }
    full_screen_ = std::make_unique<ZelVideoPicture>(nullptr);
    full_screen_->show_output(*output_);
    full_screen_->hold(held());
    full_screen_->setWindowTitle(window()->windowTitle());
    connect(full_screen_.get(), &ZelVideoPicture::close_requested, this, &ZelVideoView::toggle_full_screen,
            Qt::QueuedConnection);
    qApp->installEventFilter(full_screen_.get());
    // Without a window manager that honours the request, the geometry still covers the screen.
    full_screen_->setGeometry(screen()->geometry());
    full_screen_->showFullScreen();
    // Escape has to reach it, also where no window manager hands it the focus.
    full_screen_->raise();
    full_screen_->activateWindow();
}

void ZelVideoView::leave_full_screen()
{
    if (full_screen_)
        toggle_full_screen();
}

void ZelVideoView::set_held(bool held)
{
    if (held == this->held().has_value())
        return;
    hold(held ? std::optional(output_->frame()) : std::nullopt);
    if (full_screen_)
        full_screen_->hold(this->held());
}
