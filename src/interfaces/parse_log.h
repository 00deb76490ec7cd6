#pragma once

#include "netdb/log_sink.h"

class ZelSignalIf;

/// Passes the remarks of a description-file reader to an interface's log.
class ZelSignalIfParseLog : public CANdbLogSink {
public:
    explicit ZelSignalIfParseLog(const ZelSignalIf& interface) : interface_(interface) {}

    void log(int line, const std::string& file_name, const std::string& text) override;
    void error(int line, const std::string& file_name, const std::string& text) override;
    void warning(int line, const std::string& file_name, const std::string& text) override;

private:
    const ZelSignalIf& interface_;
};
