#pragma once

#include "netdb/ldf/description.h"

class CANdbFileIo;

namespace ldf {

/// Warnings go to `io`; a syntax error throws `TextScanner::Error`.
Description parse(std::string_view text, const CANdbFileIo& io);

} // namespace ldf
