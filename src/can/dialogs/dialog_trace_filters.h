#pragma once

#include "can/dialogs/form_dialog.h"

#include <memory>

class CanIdFilterList;
class TraceFilterPage;
class ZelCanIf;

namespace Ui {
class DialogTraceFiltersBase;
}

/// Edits the lists of standard and extended identifiers that a trace shows or hides.
class ZelDialogTraceFilters final : public FormDialog {
    Q_OBJECT

public:
    explicit ZelDialogTraceFilters(QWidget* parent = nullptr);
    ~ZelDialogTraceFilters() override;

    /// Offers the messages of the interface's databases by name.
    void fill_message_lists(const ZelCanIf& interface);
    /// Shows the ranges, the filter types and whether the lists are active.
    void load_filters(const CanIdFilterList& standard, const CanIdFilterList& extended);
    /// Writes all three back; true when anything changed.
    bool store_filters(CanIdFilterList& standard, CanIdFilterList& extended) const;

private:
    std::unique_ptr<Ui::DialogTraceFiltersBase> ui_;
    std::unique_ptr<TraceFilterPage> standard_;
    std::unique_ptr<TraceFilterPage> extended_;
};
