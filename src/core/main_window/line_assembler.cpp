#include "core/main_window/line_assembler.h"

#include <utility>

std::optional<QString> ZelLineAssembler::append(const QString& piece)
{
    const std::lock_guard lock(mutex_);
    partial_line_ += piece;
    if (partial_line_.endsWith('\n') || partial_line_.size() > longest_partial_line)
        return std::exchange(partial_line_, {});
    return std::nullopt;
}
