/*
 * Connects measurement file formats with the dialogs that edit their writers' options. The editors
 * are instances of one function template, so they differ only in the dialog type. A dialog changes
 * the writer itself on acceptance, which is why an editor returns nothing.
 */
#include "logging/signals/dialogs/output_dialogs.h"

#include "logging/signals/csv_writer.h"
#include "logging/signals/dat_writer.h"
#include "logging/signals/dialogs/dialog_output_options_csv.h"
#include "logging/signals/dialogs/dialog_output_options_dat.h"
#include "logging/signals/dialogs/dialog_output_options_mat.h"
#include "logging/signals/dialogs/dialog_output_options_rpc3.h"
#include "logging/signals/dialogs/dialog_output_options_stiegele.h"
#include "logging/signals/mat_writer.h"
#include "logging/signals/output_format.h"
#include "logging/signals/output_formats.h"
#include "logging/signals/rpc3_writer.h"
#include "logging/signals/stiegele_mdf_writer.h"
#include "widgets/prompts.h"

namespace {

template <class Dialog>
void edit_options(OutputWriter& writer, QWidget* parent)
{
    // The dialog lives only for this call, so each call loads the writer's current options anew.
    Dialog dialog(writer, parent);
    run_dialog(dialog);
}

} // namespace

void register_output_formats_with_dialogs()
{
    // The formats come first, as the editors are then attached to them by name.
    register_output_formats();
    OutputFormat::set_options_editor(CsvWriter::format_name, edit_options<DialogOutputOptionsCsv>);
    OutputFormat::set_options_editor(DatWriter::format_name, edit_options<DialogOutputOptionsDat>);
    OutputFormat::set_options_editor(StiegeleMdfWriter::format_name, edit_options<DialogOutputOptionsStiegele>);
    OutputFormat::set_options_editor(Rpc3Writer::format_name, edit_options<DialogOutputOptionsRpcIII>);
    OutputFormat::set_options_editor(MAT::format_name, edit_options<DialogOutputOptionsMat>);
}
