#pragma once

#include <string>

class ZelSignalIf;

/// A user of environment variables: an interface's script, its databases, a plug-in. Sources are told apart by their
/// address, and must be released from the list before they go.
class ZelEnvVarSource {
public:
    ZelEnvVarSource(ZelSignalIf* owner, std::string name) : owner_(owner), name_(std::move(name)) {}
    ZelEnvVarSource(const ZelEnvVarSource&) = delete;
    ZelEnvVarSource& operator=(const ZelEnvVarSource&) = delete;

    ZelSignalIf* owner() const { return owner_; }
    const std::string& name() const { return name_; }

private:
    ZelSignalIf* const owner_;
    const std::string name_;
};
