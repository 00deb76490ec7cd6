/*
 * Defines the targets' log category; its qCDebug lines stay silent until a logging rule enables
 * debug.
 */
#include "targets/targets_log.h"

Q_LOGGING_CATEGORY(targets_log, "zel.targets", QtWarningMsg)
