#pragma once

#include <QHash>
#include <QString>

#include <cstdint>
#include <deque>

struct ZelSymbolEntry {
    QString name;
    uint32_t address;
};

/// The symbols of an ECU's program in the order they were read. Of several with one name, the first is found.
class ZelSymbolMap {
public:
    ZelSymbolMap() = default;
    ZelSymbolMap(const ZelSymbolMap&) = delete;
    ZelSymbolMap& operator=(const ZelSymbolMap&) = delete;

    /// Answers the entry that `find` gives for this name.
    const ZelSymbolEntry* insert(const QString& name, uint32_t address)
    {
        entries_.push_back({name, address});
        const ZelSymbolEntry*& indexed = index_[name];
        if (!indexed)
            indexed = &entries_.back();
        return indexed;
    }

    const ZelSymbolEntry* find(const QString& name) const { return index_.value(name); }
    const std::deque<ZelSymbolEntry>& entries() const { return entries_; }

    void clear()
    {
        index_.clear();
        entries_.clear();
    }

private:
    std::deque<ZelSymbolEntry> entries_;
    QHash<QString, const ZelSymbolEntry*> index_;
};
