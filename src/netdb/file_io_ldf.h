#pragma once

#include "netdb/file_io.h"

/// Reads LIN description files of the versions 1.3 and 2.x.
class CANdbFileIoLdf : public CANdbFileIo {
public:
    using CANdbFileIo::CANdbFileIo;

    /// Replaces the cluster's contents, but not its name. A failure leaves the cluster as it was.
    int load(CANdbCluster& cluster) override;
    /// The format is only read.
    int save(const CANdbCluster&) override { return failure; }
};
