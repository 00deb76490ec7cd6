/*
 * Feeds a curve from a vector that tests fill with record(). Each fetch hands over the samples not
 * yet taken, from next_ on, between begin_fetch and end_fetch.
 */
#pragma once

#include "widgets/graph/graph_signal.h"
#include "widgets/graph/graph_window.h"

#include <functional>
#include <memory>
#include <vector>

/// A curve whose samples lie in a vector.
class VectorSignal : public QGraphSignal {
public:
    using QGraphSignal::QGraphSignal;
    ~VectorSignal() override
    {
        // Runs before the members are destroyed, so the history still exists during the callback.
        if (on_destruction)
            on_destruction();
    }

    /// Makes a signal and adds it to the window.
    static VectorSignal& add_to(QGraphWindow& window, const QString& name, const QString& unit = {})
    {
        const int id = window.add_signal(std::make_unique<VectorSignal>(&window, name, unit), true);
        return static_cast<VectorSignal&>(*window.signal_by_id(id));
    }

    void record(double time, double value) { history_.emplace_back(time, value); }

    void fetch_samples(bool draw, bool restart) override
    {
        const auto fetch = begin_fetch(restart);
        if (!fetch)
            return;
        if (fetch->restart)
            next_ = 0;
        // A refused sample is not counted, so the next fetch offers it again.
        while (next_ < history_.size() && take_sample(history_[next_].first, history_[next_].second))
            ++next_;
        end_fetch(*fetch, draw);
    }

    std::function<void()> on_destruction;

private:
    std::vector<std::pair<double, double>> history_;
    std::size_t next_ = 0;
};
