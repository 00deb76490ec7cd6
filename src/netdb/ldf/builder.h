#pragma once

#include "netdb/ldf/description.h"

class CANdbCluster;
class CANdbFileIo;

namespace ldf {

/// Fills an empty cluster. Warnings go to `io`; a name that is not defined throws `TextScanner::Error`.
void build_cluster(const Description& description, CANdbCluster& cluster, const CANdbFileIo& io);

} // namespace ldf
