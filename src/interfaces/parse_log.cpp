#include "interfaces/parse_log.h"

#include "interfaces/signal_if.h"

namespace {

constexpr char remark_format[] = "(%s:%d) %s\n";

} // namespace

void ZelSignalIfParseLog::log(int line, const std::string& file_name, const std::string& text)
{
    interface_.log_info_printf(remark_format, file_name.c_str(), line, text.c_str());
}

void ZelSignalIfParseLog::error(int line, const std::string& file_name, const std::string& text)
{
    interface_.log_error_printf(remark_format, file_name.c_str(), line, text.c_str());
}

void ZelSignalIfParseLog::warning(int line, const std::string& file_name, const std::string& text)
{
    interface_.log_warning_printf(remark_format, file_name.c_str(), line, text.c_str());
}
