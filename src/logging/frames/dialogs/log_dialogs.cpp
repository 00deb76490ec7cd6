#include "logging/frames/dialogs/log_dialogs.h"

#include "logging/frames/log_facilities.h"

void register_log_facilities_with_dialogs()
{
    register_log_facilities();
}
