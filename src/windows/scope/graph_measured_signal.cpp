#include "windows/scope/graph_measured_signal.h"

#include "interfaces/signal.h"
#include "widgets/graph/graph_x_axis.h"
#include "windows/scope/scope_entry.h"

namespace {

QGraphDrawMode draw_mode_for(ZelSignalCharacteristic characteristic)
{
    switch (characteristic) {
    case ZelSignalCharacteristic::digital: return QGraphDrawMode::digital;
    case ZelSignalCharacteristic::sample: return QGraphDrawMode::bars;
    default: return QGraphDrawMode::connect_samples;
    }
}

} // namespace

QGraphMeasuredSignal::QGraphMeasuredSignal(QGraphWindow* window, ZelScopeEntry& entry)
    : QGraphSignal(window, entry.signal()->name().section('.', -1), entry.signal()->unit()),
      scope_entry_(std::static_pointer_cast<ZelScopeEntry>(entry.shared_from_this()))
{
    const ZelSignal& signal = *entry.signal();
    set_draw_mode(draw_mode_for(signal.characteristic()));
    set_user_range(signal.max(), signal.min());
}

void QGraphMeasuredSignal::fetch_samples(bool draw, bool restart)
{
    const auto fetch = begin_fetch(restart);
    if (!fetch)
        return;
    if (fetch->restart)
        scope_entry_->rewind_to(x_axis()->lower());

    auto& queue = scope_entry_->samples();
    while (!queue.cursor_at_end() && take_sample(queue.at_cursor().time, queue.at_cursor().value))
        queue.advance_cursor(1);
    end_fetch(*fetch, draw);
}
