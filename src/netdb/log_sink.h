#pragma once

#include <string>

/// Receives what the readers and writers of description files have to say.
/// Texts are UTF-8; `line` is 0 for a remark on the file as a whole.
class CANdbLogSink {
public:
    virtual ~CANdbLogSink() = default;

    virtual void log(int line, const std::string& file_name, const std::string& text) = 0;
    virtual void error(int line, const std::string& file_name, const std::string& text) = 0;
    virtual void warning(int line, const std::string& file_name, const std::string& text) = 0;
};
