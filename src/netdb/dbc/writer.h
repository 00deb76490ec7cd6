#pragma once

#include <string>

class CANdbCluster;
class CANdbFileIo;

namespace dbc {

/// The cluster as the UTF-8 text of a DBC file. A signal that the format cannot hold is left out with a warning to
/// `io`.
std::string write(const CANdbCluster& cluster, const CANdbFileIo& io);

} // namespace dbc
