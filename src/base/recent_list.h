#pragma once

#include <QStringList>

/// The most recently used names, newest first.
class ZelRecentList {
public:
    explicit ZelRecentList(int capacity) : capacity_(capacity) {}

    /// Puts the name first; the oldest one goes when the list is full.
    void add(const QString& name)
    {
        QStringList entries{name};
        entries += entries_;
        entries.removeDuplicates();
        entries_ = entries.mid(0, capacity_);
    }

    /// A null string beyond the count.
    QString at(int index) const { return entries_.value(index); }
    int count() const { return entries_.size(); }
    int capacity() const { return capacity_; }

private:
    int capacity_;
    QStringList entries_;
};
