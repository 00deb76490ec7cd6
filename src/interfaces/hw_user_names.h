#pragma once

#include <QString>

#include <cstdint>
#include <vector>

/// The hardware channels that the interface types have found, with the names that the user gave them. The names are
/// kept in the settings store.
class HwUserNames {
public:
    struct Entry {
        QString type; ///< "CAN", "LIN"
        QString card_name;
        QString serial;
        int channel = 0;
        QString user_name;
    };

    /// Appends a channel with the name that is stored for it.
    void add_channel(const QString& type, const QString& card_name, const QString& serial, int channel);
    const std::vector<Entry>& entries() const { return entries_; }
    /// Renames an entry and stores the name, if it differs.
    void set_user_name(std::size_t index, const QString& user_name);
    void clear() { entries_.clear(); }

    /// Nine digits, padded with zeros.
    static QString serial_text(uint32_t serial_number);
    /// The stored name; empty when there is none.
    static QString user_name(const QString& type, const QString& card_name, const QString& serial, int channel);
    /// The serial text of the first channel of that type and card with this name; empty when there is none.
    static QString list_keys(const QString& type, const QString& card_name, const QString& user_name);

private:
    std::vector<Entry> entries_;
};
