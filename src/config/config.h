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

#include <string_view>

/// A whole configuration file: a group whose entries are the sections.
class PnxConfig : public PnxConfigGroup {
public:
    explicit PnxConfig(QString file_name = {}) : file_name_(std::move(file_name)) {}

    const QString& filename() const { return file_name_; }
    void set_file_name(const QString& file_name) { file_name_ = file_name; }

    /// Adds the file's sections to those present: 0, or -1 when it cannot be read. Malformed parts are passed over.
    int read();
    /// These answer 0, or -1 and leave the old file as it was.
    int write() const { return write_to(file_name_); }
    int write_to(const QString& file_name) const;

    /// What `read` and `write` do, on text in memory.
    void parse(std::string_view text);
    std::string to_text() const;

private:
    QString file_name_;
};

/// A printf-style trace line for the logging category "zel.trace".
[[gnu::format(printf, 1, 2)]] void pnx_debug(const char* format, ...);
