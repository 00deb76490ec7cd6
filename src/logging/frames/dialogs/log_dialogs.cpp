#include "logging/frames/dialogs/log_dialogs.h"

#include "logging/frames/dialogs/dialog_log_to_file_ascii_parameters.h"
#include "logging/frames/log_facilities.h"
#include "logging/frames/log_facility.h"
#include "logging/frames/log_file_ascii.h"
#include "logging/frames/log_file_vector_ascii.h"
#include "widgets/prompts.h"

namespace {

template <bool id_and_data>
bool edit_text_options(LogFile& logger, QWidget* parent)
{
    auto& text_logger = dynamic_cast<TextLogFile&>(logger);
    ZelDialogLogToFileAsciiParameters dialog(text_logger.options(), id_and_data, parent);
    if (!run_dialog(dialog) || dialog.options() == text_logger.options())
        return false;
    text_logger.set_options(dialog.options());
    return true;
}

} // namespace

void register_log_facilities_with_dialogs()
{
    register_log_facilities();
    LogFacility::set_parameters_editor(LogFileAscii::facility_name, edit_text_options<false>);
    LogFacility::set_parameters_editor(LogFileVectorAscii::facility_name, edit_text_options<true>);
}
