#include "diag/windows/diag_icons.h"

#include <array>

const QIcon& diag_icon(DiagIcon which)
{
    static const std::array<QIcon, 8> icons{
        QIcon(":/icons/window_diag.svg"),
        QIcon(":/icons/diag_value.svg"),
        QIcon(":/icons/diag_invalid.svg"),
        QIcon(":/icons/diag_services.svg"),
        QIcon(":/icons/diag_service.svg"),
        QIcon(":/icons/diag_request.svg"),
        QIcon(":/icons/diag_positive_response.svg"),
        QIcon(":/icons/diag_negative_response.svg"),
    };
    return icons[std::size_t(which)];
}
