#pragma once

#include "ecudesc/model/log_listener.h"

class ZelSignalIf;

/// Hands what the description readers and the protocol handlers say to the interface's part of the message window.
class DiagReaderLog final : public PhLogListener {
public:
    /// Without an owner nothing is written.
    explicit DiagReaderLog(const ZelSignalIf* owner) : owner_(owner) {}

private:
    void write(Level level, const std::string& text) override;

    const ZelSignalIf* owner_;
};
