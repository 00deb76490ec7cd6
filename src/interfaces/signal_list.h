#pragma once

#include "interfaces/signal.h"

#include <QHash>

#include <functional>
#include <memory>
#include <set>
#include <vector>

/// Owns the signals of an interface. Iterating gives `ZelSignal*` in the order in which they were added.
/// It changes only on the GUI thread, between measurements; a signal keeps its name while it is in the list.
class ZelSignalList {
public:
    /// Answers the signal's index, which is the lowest free one.
    int add(std::unique_ptr<ZelSignal> signal);
    /// Deletes the signal.
    void remove(const ZelSignal* signal);
    /// Deletes every signal for which `is_obsolete` holds. The predicate must not change the list.
    void remove_if(const std::function<bool(const ZelSignal&)>& is_obsolete);
    void clear();

    ZelSignal* find(const QString& name) const { return by_name_.value(name); }
    /// Null for an index that is free or out of range.
    ZelSignal* at(int index) const;

    int count() const { return static_cast<int>(in_order_.size()); }
    auto begin() const { return in_order_.begin(); }
    auto end() const { return in_order_.end(); }

private:
    std::vector<std::unique_ptr<ZelSignal>> by_index_;
    std::set<int> free_indices_;
    std::vector<ZelSignal*> in_order_;
    QMultiHash<QString, ZelSignal*> by_name_;
};
