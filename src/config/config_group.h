#pragma once

#include "config/config_value.h"

#include <QList>
#include <QRect>

#include <list>
#include <vector>

/// The name of an entry, from any kind of text. A null key stands for the entry under the cursor.
class PnxKey {
public:
    PnxKey(const char* name = nullptr) : name_(name ? name : ""), is_null_(!name) {}
    PnxKey(std::string name) : name_(std::move(name)) {}
    PnxKey(const QByteArray& name) : name_(name.toStdString()) {}
    PnxKey(const QString& name) : name_(name.toStdString()) {}

    bool is_null() const { return is_null_; }
    const std::string& name() const { return name_; }
    /// The key under which a text's UTF-8 form is kept.
    PnxKey utf8_twin() const { return is_null_ ? PnxKey() : PnxKey(name_ + "_utf8"); }

private:
    std::string name_;
    bool is_null_ = false;
};

struct PnxConfigEntry {
    std::string name; ///< empty for a list element without a label
    PnxConfigValue value;
};

/// An ordered list of entries: a section of a file, or a list value. Names may repeat; a look-up finds the first and
/// leaves the cursor on it. Reads answer their default when there is no such entry; writes replace or append.
class PnxConfigGroup {
public:
    using Entries = std::list<PnxConfigEntry>;

    PnxConfigGroup() = default;
    PnxConfigGroup(const PnxConfigGroup&) = delete;
    PnxConfigGroup& operator=(const PnxConfigGroup&) = delete;

    int count() const { return int(entries_.size()); }
    const Entries& entries() const { return entries_; }

    PnxConfigValue& append(PnxConfigValue value, const PnxKey& name = {});
    /// These answer 0, or -1 when there is no such entry. A cursor on it moves to the following one.
    int remove(const PnxConfigValue* value);
    int remove_key(const PnxKey& name) { return remove(value_of(position_of(name))); }
    void clear();

    // Moving the cursor. Each answers what it then stands on, or null.
    const PnxConfigValue* find(const PnxKey& name) const;
    const PnxConfigValue* first() const;
    const PnxConfigValue* next() const;
    const PnxConfigValue* current() const { return value_of(cursor_); }
    const char* current_name() const;
    PnxConfigGroup* get_group(const PnxKey& name) const;
    PnxConfigGroup* first_group() const;
    PnxConfigGroup* next_group() const;
    PnxConfigGroup* current_group() const;

    /// The groups that the list of that name holds, in order; none when there is no such list.
    std::vector<const PnxConfigGroup*> groups_in(const PnxKey& list_name) const;

    /// Appends a group even when the name exists. An empty name gives an unlabelled list element, a null one null.
    PnxConfigGroup* add_group(const PnxKey& name);
    PnxConfigGroup* get_or_add_group(const PnxKey& name);

    /// The "_utf8" twin of the key when there is one, else the key's own text as Latin-1.
    QString read_string(const PnxKey& key, const QString& fallback = {}) const;
    QString read_string_utf8(const PnxKey& key, const QString& fallback = {}) const;
    int read_int(const PnxKey& key, int fallback = 0) const;
    double read_double(const PnxKey& key, double fallback = 0) const;
    bool read_bool(const PnxKey& key, bool fallback = false) const;
    QRect read_rect(const PnxKey& key, const QRect& fallback = {}) const;
    QList<int> read_int_list(const PnxKey& key, const QList<int>& fallback = {}) const;

    void write_value(const PnxKey& key, PnxConfigValue value);
    void write_cstring(const PnxKey& key, const char* text) { write_value(key, PnxConfigValue(text)); }
    /// Stores Latin-1, and the "_utf8" twin too when that would lose characters.
    void write_string(const PnxKey& key, const QString& text);
    void write_string_utf8(const PnxKey& key, const QString& text);
    /// Stores Latin-1 and, always, the "_utf8" twin: the way of titles and file names.
    void write_string_twice(const PnxKey& key, const QString& text);
    void write_int(const PnxKey& key, int value) { write_value(key, PnxConfigValue(value)); }
    void write_bool(const PnxKey& key, bool value) { write_value(key, PnxConfigValue(value)); }
    /// The file keeps six significant digits.
    void write_double(const PnxKey& key, double value) { write_value(key, PnxConfigValue(value)); }
    /// The file keeps as many digits as it takes to read the same value back.
    void write_exact_double(const PnxKey& key, double value);
    void write_rect(const PnxKey& key, const QRect& rect);
    void write_int_list(const PnxKey& key, const QList<int>& values);

private:
    Entries::const_iterator position_of(const PnxKey& name) const;
    const PnxConfigValue* value_of(Entries::const_iterator position) const;
    const PnxConfigValue* value_to_read(const PnxKey& key) const { return key.is_null() ? current() : find(key); }

    Entries entries_;
    mutable Entries::const_iterator cursor_ = entries_.end();
};
