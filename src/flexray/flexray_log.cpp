/*
 * Defines the logging category "zel.flexray", which by default passes warnings and worse but drops
 * debug and info messages.
 */
#include "flexray/flexray_log.h"

Q_LOGGING_CATEGORY(flexray_log, "zel.flexray", QtWarningMsg)
