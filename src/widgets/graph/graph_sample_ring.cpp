#include "widgets/graph/graph_sample_ring.h"

#include <algorithm>
#include <bit>

namespace {

constexpr int min_capacity = 16;

} // namespace

QGraphSampleRing::QGraphSampleRing(int count)
    : values_(std::bit_ceil(static_cast<unsigned>(std::max(count + 1, min_capacity))))
{
}

bool QGraphSampleRing::append(double value)
{
    if (count() == capacity() - 1)
        return false;
    values_[tail_] = value;
    tail_ = wrapped(tail_ + 1);
    return true;
}

void QGraphSampleRing::drop_oldest(int dropped)
{
    head_ = wrapped(head_ + std::clamp(dropped, 0, count()));
}

void QGraphSampleRing::clear()
{
    head_ = 0;
    tail_ = 0;
}
