#pragma once

#include <QString>

#include <functional>
#include <map>

class QComboBox;
class ZelSignalIf;

/// The interfaces that a window can show, in the combo of its tool bar: an empty entry, then their names.
class InterfaceChoice {
public:
    explicit InterfaceChoice(QComboBox& combo) : combo_(combo) {}

    /// Lists the interfaces that `shows` passes, less the one named `leaving`, and selects `current`.
    void fill(const std::function<bool(ZelSignalIf&)>& shows, const ZelSignalIf* current, const QString& leaving);
    /// Null for the empty entry.
    ZelSignalIf* at(int index) const;
    void select(const ZelSignalIf& interface);

private:
    QComboBox& combo_;
    std::map<int, ZelSignalIf*> by_index_;
};
