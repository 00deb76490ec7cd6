#pragma once

#include <QString>

#include <mutex>
#include <optional>

/// Collects pieces of text, from any thread, until they make a line.
class ZelLineAssembler {
public:
    /// A text that has grown beyond this many characters counts as a line without its line end.
    static constexpr int longest_partial_line = 1000;

    /// Answers the line, with its line end, when this piece completes one.
    std::optional<QString> append(const QString& piece);

private:
    std::mutex mutex_;
    QString partial_line_;
};
