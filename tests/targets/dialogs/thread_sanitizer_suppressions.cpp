#include "support/file_dialog_thread_suppressions.h"
