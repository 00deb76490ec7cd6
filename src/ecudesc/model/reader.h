#pragma once

#include "ecudesc/model/log_listener.h"

#include <QByteArray>

#include <optional>

class PhWorkspace;

/// The base of the readers of description files. A reader serves one file.
class PhReader {
public:
    /// Results of `parse`. A file with errors in its content may still count as read.
    static constexpr int read_ok = 0;
    static constexpr int read_failed = -1;
    static constexpr int cannot_open = -2;

    explicit PhReader(std::string file_name) : file_name_(std::move(file_name)) {}
    PhReader(const PhReader&) = delete;
    PhReader& operator=(const PhReader&) = delete;
    virtual ~PhReader() = default;

    /// The name of the format.
    virtual const char* name() const = 0;

    /// Reads the file and appends its top layers to the workspace.
    virtual int parse(PhWorkspace& workspace) = 0;

    const std::string& file_name() const { return file_name_; }

    /// The listener must outlive the reader. Without one, messages go to standard output.
    void set_listener(PhLogListener* listener) { listener_ = listener; }
    bool has_listener() const { return listener_ != nullptr; }
    PhLogListener& listener() const { return listener_ ? *listener_ : PhLogListener::standard_output(); }

    /// Writes an information line of at most 500 bytes.
    [[gnu::format(printf, 2, 3)]] void log(const char* format, ...) const;

private:
    std::string file_name_; ///< UTF-8
    PhLogListener* listener_ = nullptr;
};

/// All bytes of a file with a UTF-8 name, or nothing if it cannot be opened and read.
std::optional<QByteArray> ph_read_file(const std::string& file_name);
