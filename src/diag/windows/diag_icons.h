#pragma once

#include <QIcon>

enum class DiagIcon { window, value, invalid, services, service, request, positive_response, negative_response };

/// Made once, on first use.
const QIcon& diag_icon(DiagIcon which);
