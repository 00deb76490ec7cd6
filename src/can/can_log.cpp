#include "can/can_log.h"

Q_LOGGING_CATEGORY(can_log, "zel.can", QtWarningMsg)
