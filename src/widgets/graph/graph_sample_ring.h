#pragma once

#include <vector>

/// The values of a curve, one for each pixel column, oldest first.
class QGraphSampleRing {
public:
    /// Makes room for at least `count` values.
    explicit QGraphSampleRing(int count = 0);

    /// A power of two. The ring holds one value less.
    int capacity() const { return static_cast<int>(values_.size()); }
    int count() const { return wrapped(tail_ - head_); }

    /// The value `index` places after the oldest; 0 when there is none.
    double value_at(int index) const { return index >= 0 && index < count() ? values_[wrapped(head_ + index)] : 0; }

    /// Returns false, and keeps what it has, when the ring is full.
    bool append(double value);
    void drop_oldest(int dropped);
    void clear();

private:
    int wrapped(int index) const { return index & (capacity() - 1); }

    std::vector<double> values_;
    int head_ = 0;
    int tail_ = 0;
};
