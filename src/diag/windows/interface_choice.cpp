#include "diag/windows/interface_choice.h"

#include "interfaces/signal_if.h"
#include "widgets/combo_select.h"

#include <QComboBox>

void InterfaceChoice::fill(const std::function<bool(ZelSignalIf&)>& shows, const ZelSignalIf* current,
                           const QString& leaving)
{
    combo_.clear();
    by_index_.clear();
    combo_.addItem(QString());
    for (ZelSignalIf* interface : ZelSignalIf::interfaces()) {
        if (!shows(*interface) || (!leaving.isEmpty() && interface->name() == leaving))
            continue;
        combo_.addItem(interface->name());
        by_index_[combo_.count() - 1] = interface;
    }
    if (current)
        select(*current);
}

ZelSignalIf* InterfaceChoice::at(int index) const
{
    const auto found = by_index_.find(index);
    return found == by_index_.end() ? nullptr : found->second;
}

void InterfaceChoice::select(const ZelSignalIf& interface)
{
    combo_select_text(&combo_, interface.name());
}
