/*
 * Edits two identifier filter lists, one on each tab page. The pages hold working copies:
 * load_filters() puts the lists in, and store_filters() writes them back and reports a difference.
 */
#include "can/dialogs/dialog_trace_filters.h"

#include "can/can_if.h"
#include "can/dialogs/trace_filter_page.h"
#include "ui_dialog_trace_filters.h"

ZelDialogTraceFilters::ZelDialogTraceFilters(QWidget* parent)
    : FormDialog(parent), ui_(std::make_unique<Ui::DialogTraceFiltersBase>())
{
    set_up(*ui_, "TraceFilterDialog");
    // The pages look up their widgets by name, so the form has to be set up before.
    standard_ = std::make_unique<TraceFilterPage>(*ui_->tab, false);
    extended_ = std::make_unique<TraceFilterPage>(*ui_->tab_2, true);
}

ZelDialogTraceFilters::~ZelDialogTraceFilters() = default;

void ZelDialogTraceFilters::fill_message_lists(const ZelCanIf& interface)
{
    standard_->offer_messages(interface.databases());
    extended_->offer_messages(interface.databases());
}

void ZelDialogTraceFilters::load_filters(const CanIdFilterList& standard, const CanIdFilterList& extended)
{
    standard_->load(standard);
    extended_->load(extended);
}

bool ZelDialogTraceFilters::store_filters(CanIdFilterList& standard, CanIdFilterList& extended) const
{
    // Compared before the assignments below, which would hide any difference.
    const bool changed = standard != standard_->list() || extended != extended_->list();
    standard = standard_->list();
    extended = extended_->list();
    return changed;
}
