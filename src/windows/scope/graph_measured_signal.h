#pragma once

#include "widgets/graph/graph_signal.h"

#include <memory>

class ZelScopeEntry;

/// The curve of a scope entry. It starts with the name, unit, range and draw mode that suit the entry's signal.
class QGraphMeasuredSignal : public QGraphSignal {
public:
    /// The entry must have a signal.
    QGraphMeasuredSignal(QGraphWindow* window, ZelScopeEntry& entry);

    void fetch_samples(bool draw, bool restart) override;

private:
    const std::shared_ptr<ZelScopeEntry> scope_entry_; ///< Shared, because the graph outlives its window's list.
};
