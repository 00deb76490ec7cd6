// The "Signal Settings" tab: rasters and polling rates of the references.

#include "diag/dialogs/dialog_diag_if_settings.h"

#include "diag/dialogs/signal_settings_table.h"

#include <QLoggingCategory>

namespace {

// The category passes warnings and above by default, so the debug message in apply_signal_settings
// appears only once a logging rule enables it.
Q_LOGGING_CATEGORY(diag_signal_settings_log, "zel.diag.settings.signals", QtWarningMsg)

} // namespace

void ZelDialogDiagIfSettings::fill_signal_settings()
{
    table_signal_settings_->set_protocol(protocol());
    // Once the dialog has its own references they win over the interface's, so edits survive a
    // refill.
    if (const PhList<PhEntityRef>* references = own_refs_ ? own_refs_.get() : interface_refs_)
        table_signal_settings_->fill(*references, unresolved_icon_);
}

/// The dialog's own reference of the row, copying the interface's list first; null when none has its name.
PhEntityRef* ZelDialogDiagIfSettings::own_reference(int row)
{
    if (!own_refs_)
        create_own_ref_list();
    return own_refs_->find(table_signal_settings_->row_name(row).toStdString());
}

// Stores the raster by name only; apply_signal_settings resolves the name to a raster object. A
// row without a reference leaves the modified flag alone.
void ZelDialogDiagIfSettings::signal_raster_changed(int row)
{
    PhEntityRef* reference = own_reference(row);
    if (!reference)
        return;
    const auto raster = table_signal_settings_->raster(row);
    reference->raster_name = raster ? ph_string(raster->toStdString()) : PhRef<PhProperty>();
    entity_ref_list_modified_ = true;
    // The row is polled again, so the table gets back the rate that the reference kept meanwhile.
    if (!raster && reference->rate)
        table_signal_settings_->set_rate(row, reference->rate->to_int());
}

void ZelDialogDiagIfSettings::signal_rate_changed(int row)
{
    PhEntityRef* reference = own_reference(row);
    if (!reference)
        return;
    // A new property, since the old one may be shared with the interface's list.
    reference->rate = ph_int(table_signal_settings_->rate(row));
    entity_ref_list_modified_ = true;
}

void ZelDialogDiagIfSettings::set_polling_rate(int rate)
{
    for (const int row : table_signal_settings_->selected_rows()) {
        // The raster goes first, because signal_raster_changed puts the stored rate back into the
        // table. With 100 stored and 50 asked for, the cell shows 100, then 50, and 50 is stored;
        // a rate set before that call would be overwritten.
        table_signal_settings_->set_raster(row, std::nullopt);
        signal_raster_changed(row);
        table_signal_settings_->set_rate(row, rate);
        signal_rate_changed(row);
    }
}

void ZelDialogDiagIfSettings::set_selected_raster(const QString& raster)
{
    for (const int row : table_signal_settings_->selected_rows()) {
        table_signal_settings_->set_raster(row, raster);
        signal_raster_changed(row);
    }
}

/// Writes every row's raster, or polling rate, into the reference of its name.
void ZelDialogDiagIfSettings::apply_signal_settings()
{
    if (!own_refs_)
        return;
    const PhProtocol* group_protocol = protocol();
    // Without DAQ capabilities no raster can be resolved, and named rasters keep just their name.
    const PhList<PhRaster>* rasters =
        group_protocol && group_protocol->daq_capabilities ? &group_protocol->rasters() : nullptr;
    for (int row = 0; row < table_signal_settings_->rowCount(); ++row) {
        PhEntityRef* reference = own_refs_->find(table_signal_settings_->row_name(row).toStdString());
        if (!reference)
            continue;
        const auto raster = table_signal_settings_->raster(row);
        if (!raster) {
            // Name and resolved raster go together, so that a polled reference keeps neither.
            reference->raster_name.reset();
            reference->raster.reset();
            reference->rate = ph_int(table_signal_settings_->rate(row));
            continue;
        }
        const std::string name = raster->toStdString();
        reference->raster_name = ph_string(name);
        // An unknown name stays in raster_name while the resolved raster becomes null.
        reference->raster = rasters ? rasters->find(name) : nullptr;
        if (!reference->raster)
            qCDebug(diag_signal_settings_log, "Raster '%s' not found", name.c_str());
    }
}
