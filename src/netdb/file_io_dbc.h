#pragma once

#include "netdb/file_io.h"

/// Reads and writes CAN databases in the DBC format.
class CANdbFileIoDbc : public CANdbFileIo {
public:
    using CANdbFileIo::CANdbFileIo;

    /// Replaces the cluster's contents, but not its name. A failure leaves the cluster as it was.
    int load(CANdbCluster& cluster) override;
    /// A failure leaves an existing file as it was.
    int save(const CANdbCluster& cluster) override;
};
