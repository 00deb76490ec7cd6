#pragma once

#include "netdb/ldf/description.h"

class CANdbCluster;
class CANdbFileIo;
class CANdbMessage;

namespace ldf {

/// Throws `TextScanner::Error` when the cluster has no such frame.
const CANdbMessage& find_frame(const CANdbCluster& cluster, const Reference& name);

/// Turns frame names into identifiers and configuration commands into master requests, or throws `TextScanner::Error`.
/// The cluster already holds the frames.
std::vector<CANdbLinScheduleTable> resolve_schedule_tables(const Description& description, const CANdbCluster& cluster,
                                                           const CANdbFileIo& io);

} // namespace ldf
