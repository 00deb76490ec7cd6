#pragma once

#include "netdb/file_io.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

/// An entry of the registry of description formats, which is filled at start-up.
struct CANdbFileFormat {
    static constexpr unsigned readable = 0x1; ///< also: offered by the database file pickers
    static constexpr unsigned writable = 0x2;

    std::string name;
    std::string filter; ///< title in a file picker
    std::string description;
    std::string extension; ///< without the dot
    unsigned flags = 0;
    std::function<std::unique_ptr<CANdbFileIo>()> factory;

    bool can_read() const { return (flags & readable) != 0; }
    bool can_write() const { return (flags & writable) != 0; }
    /// A reader or writer for that file, or null.
    std::unique_ptr<CANdbFileIo> create_io(const std::string& file_name = {}) const;

    /// Appends a format, unless one of that name is registered.
    static void add(CANdbFileFormat format);
    /// In the order of registration.
    static const std::deque<CANdbFileFormat>& all();
    /// Ignores letter case; null when there is none.
    static const CANdbFileFormat* find_by_extension(std::string_view extension);
};

/// Registers DBC and LDF, in that order.
void register_network_database_formats();
