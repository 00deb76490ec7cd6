#pragma once

#include "netdb/file_io.h"

class PhChannel;
class PhLayer;
class PhWorkspace;

/// Turns a channel of a loaded FIBEX or AUTOSAR description into a network database. It reads no file: its "file name"
/// is a channel's `reference`, or a bare short name, which takes the channels of that name from all layers.
class FibexFormat : public CANdbFileIo {
public:
    using CANdbFileIo::CANdbFileIo;

    /// "fibex://project::channel"
    static std::string reference(const PhLayer& layer, const PhChannel& channel);

    /// The workspace is needed during `load` only; the database does not refer to it.
    void set_model(const PhWorkspace* workspace) { model_ = workspace; }

    /// Appends the channel's messages and names the cluster after it. Fails if neither this call nor an earlier one
    /// has found a channel, and leaves the cluster as it was.
    int load(CANdbCluster& cluster) override;
    /// The format is only read.
    int save(const CANdbCluster&) override { return failure; }

private:
    const PhChannel* find_channel(const PhLayer& layer) const;

    const PhWorkspace* model_ = nullptr;
};

/// Registers the format "FIBEX".
void register_fibex_format();
