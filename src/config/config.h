#pragma once

// A configuration file is printable ASCII:
//
//   [section]                         sections may repeat
//   count=3                           integer; 2.5 is a double; true and false are booleans
//   title="Gr=f6=dfe"                 text, with other bytes, '"' and '=' as '=' and two hexadecimal digits
//   list=( 1 {label}"x" ( 2 3 ) )     lists nest, and may go on over several lines
//   # or ; starts a comment
//
// Hand-written files may also hold bare words, and lists as numbers or words with commas between them.

#include "config/config_group.h"

#include <QCoreApplication>

#include <string_view>

/// A whole configuration file: a group whose entries are the sections.
class PnxConfig : public PnxConfigGroup {
    Q_DECLARE_TR_FUNCTIONS(PnxConfig)

public:
    /// Far more than any configuration holds, and little enough to read in a moment.
    static constexpr qint64 largest_file = qint64(64) << 20;

    explicit PnxConfig(QString file_name = {}) : file_name_(std::move(file_name)) {}

    const QString& filename() const { return file_name_; }
    void set_file_name(const QString& file_name) { file_name_ = file_name; }

    /// Adds the file's sections to those present: 0, or -1 when it cannot be read. Only regular files up to
    /// `largest_file` are read: a device or a pipe might never end. Malformed parts are passed over.
    int read();
    /// Why the last `read` failed, naming the file; empty after one that worked.
    const QString& read_error() const { return read_error_; }
    /// These answer 0, or -1 and leave the old file as it was.
    int write() const { return write_to(file_name_); }
    int write_to(const QString& file_name) const;

    /// What `read` and `write` do, on text in memory.
    void parse(std::string_view text);
    std::string to_text() const;

private:
    QString file_name_;
    QString read_error_;
};

/// A printf-style trace line for the logging category "zel.trace".
[[gnu::format(printf, 1, 2)]] void pnx_debug(const char* format, ...);
