#pragma once

#include <string_view>

class CANdbCluster;
class CANdbFileIo;

namespace dbc {

/// Fills an empty cluster from the text of a DBC file. Warnings go to `io`; a syntax error throws `TextScanner::Error`.
void parse(std::string_view text, CANdbCluster& cluster, const CANdbFileIo& io);

} // namespace dbc
