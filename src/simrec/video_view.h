#pragma once

#include <QImage>
#include <QWidget>

#include <memory>
#include <optional>

class ZelVideoOutput;

/// Paints the newest frame of an output, scaled to fit with its aspect kept, on black.
class ZelVideoPicture : public QWidget {
    Q_OBJECT

public:
    explicit ZelVideoPicture(QWidget* parent);

    /// Paints this output from now on.
    void show_output(ZelVideoOutput& output);
    /// While it holds a frame, paints that one in place of the output's newest.
    void hold(std::optional<QImage> frame);
    const std::optional<QImage>& held() const { return held_; }

    QSize sizeHint() const override;
    /// As a window of its own, it takes Escape before the application's accelerators, which would stop the
    /// measurement.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void close_requested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QImage shown() const;

    ZelVideoOutput* output_ = nullptr;
    std::optional<QImage> held_;
};

/// The picture of a video window, with the output that the engine draws into. On the engine's request the same
/// frames also fill the screen, until Escape, a double click, the next request, or the engine closing what it showed.
class ZelVideoView : public ZelVideoPicture {
    Q_OBJECT

public:
    explicit ZelVideoView(QWidget* parent);
    ~ZelVideoView() override;

    ZelVideoOutput& output() const { return *output_; }
    /// Null while the picture is in its window only.
    QWidget* full_screen() const { return full_screen_.get(); }
    void toggle_full_screen();
    void leave_full_screen();
    /// Keeps the frame shown now, in the window and on the screen, while the output moves on; false lets it go.
    void set_held(bool held);

private:
    ZelVideoOutput* output_; // a child
    std::unique_ptr<ZelVideoPicture> full_screen_;
};
