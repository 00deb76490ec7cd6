/*
 * Fills the format registry with one entry per writer class, taking the name from the class and
 * the extension and description from the call. The order of the calls decides the index of each
 * format.
 */
#include "logging/signals/output_formats.h"

#include "logging/signals/csv_writer.h"
#include "logging/signals/dat_writer.h"
#include "logging/signals/mat_writer.h"
#include "logging/signals/output_format.h"
#include "logging/signals/rpc3_writer.h"
#include "logging/signals/stiegele_mdf_writer.h"

namespace {

template <class Writer>
void add_format(const char* extension, const char* description)
{
    // The lambda captures nothing, so it converts to the plain function pointer that
    // OutputFormat::Factory is.
    const auto create = []() -> std::unique_ptr<OutputWriter> { return std::make_unique<Writer>(); };
    OutputFormat::append({Writer::format_name, extension, description, create});
}

} // namespace

void register_output_formats()
{
    // QT_TRANSLATE_NOOP only marks the text for extraction; its context must equal the one that
    // OutputFormat::description() looks up.
    add_format<CsvWriter>("csv", QT_TRANSLATE_NOOP("OutputFormat", "Comma separated values"));
    add_format<DatWriter>("dat", QT_TRANSLATE_NOOP("OutputFormat", "DIAdem binary format"));
    add_format<StiegeleMdfWriter>("mdf",
                                  QT_TRANSLATE_NOOP("OutputFormat", "Binary format for Stiegele MGraph Software"));
    add_format<Rpc3Writer>("rsp", QT_TRANSLATE_NOOP("OutputFormat", "MTS RPC III data files"));
    add_format<MAT>("mat", QT_TRANSLATE_NOOP("OutputFormat", "Matlab Level 5 format"));
}
