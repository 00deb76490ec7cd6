#include "diag/diag_reader_log.h"

#include "interfaces/signal_if.h"

void DiagReaderLog::write(Level level, const std::string& text)
{
    if (!owner_)
        return;
    // A piece of a line is shown as a line of its own: the message window has no partial lines.
    std::string line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (line.empty())
        return;
    const QString shown = QString::fromUtf8(line.data(), int(line.size()));
    switch (level) {
    case Level::warning: owner_->log_warning(shown); break;
    case Level::error: owner_->log_error(shown); break;
    default: owner_->log_info(shown); break;
    }
}
