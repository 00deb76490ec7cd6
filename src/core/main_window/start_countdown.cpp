#include "core/main_window/start_countdown.h"

using namespace std::chrono_literals;

ZelStartCountdown::ZelStartCountdown()
{
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &ZelStartCountdown::advance);
}

void ZelStartCountdown::start(std::chrono::seconds delay, std::chrono::seconds step)
{
    remaining_ = std::min(delay, longest_delay);
    step_ = step;
    timer_.start(step);
    emit progress(tr("Starting measurement in %1 seconds ....").arg(remaining_.count()) + '\n');
}

void ZelStartCountdown::advance()
{
    remaining_ -= step_;
    if (remaining_ > 0s) {
        emit progress(tr("Remaining time until start of measurement: %1 seconds ....").arg(remaining_.count()) + '\n');
        return;
    }
    timer_.stop();
    emit elapsed();
}
