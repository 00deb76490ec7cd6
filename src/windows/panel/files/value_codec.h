#pragma once

// The stored forms of property values, which panel files and configuration groups share.

#include <QVariant>

/// The kinds of value that can be stored. Unsigned integers are written, but never read back.
enum class StoredKind { none, text, bytes, rect, font, text_list, color, integer, unsigned_integer, boolean, real };

StoredKind stored_kind(const QVariant& value);

/// The word that names the kind in a file: "string", "QFont" and so on. Empty for `none`.
const char* stored_kind_word(StoredKind kind);

/// The kind that is read for a word, or `none`.
StoredKind readable_kind(const QString& word);

/// The value as one text, for every kind but rectangles and lists.
QString stored_text(const QVariant& value);

/// The reverse. A text that is no number gives 0; one that is no colour or font gives no value.
QVariant stored_value(StoredKind kind, const QString& text);
