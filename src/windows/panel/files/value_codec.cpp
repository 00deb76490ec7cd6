/*
 * Maps property values to the type words and texts of panel files and back. One table links each
 * kind to its Qt type and its word, and the lookups search it from the top. Writers go from a
 * value to its kind and then to word and text; readers go from the word to the kind and then parse
 * the text.
 */
#include "windows/panel/files/value_codec.h"

#include "base/number_text.h"

#include <QColor>
#include <QFont>

#include <algorithm>
#include <array>

namespace {

struct KindEntry {
    StoredKind kind;
    QMetaType::Type type;
    const char* word;
};

// The order counts for bytes, which have two rows: the first gives the word that is written,
// "cstring", while "QCString" is still understood on reading.
constexpr std::array kinds{
    KindEntry{StoredKind::text, QMetaType::QString, "string"},
    KindEntry{StoredKind::bytes, QMetaType::QByteArray, "cstring"},
    KindEntry{StoredKind::bytes, QMetaType::QByteArray, "QCString"},
    KindEntry{StoredKind::rect, QMetaType::QRect, "rect"},
    KindEntry{StoredKind::font, QMetaType::QFont, "QFont"},
    KindEntry{StoredKind::text_list, QMetaType::QStringList, "QStringList"},
    KindEntry{StoredKind::color, QMetaType::QColor, "QColor"},
    KindEntry{StoredKind::integer, QMetaType::Int, "int"},
    KindEntry{StoredKind::unsigned_integer, QMetaType::UInt, "uint"},
    KindEntry{StoredKind::boolean, QMetaType::Bool, "bool"},
    KindEntry{StoredKind::real, QMetaType::Double, "double"},
};

/// Always ten fields: a style name would become an eleventh, which not every reader of panel files takes.
QString font_text(QFont font)
{
    font.setStyleName({});
    return font.toString();
}

QVariant font_value(const QString& text)
{
    QFont font;
    // An invalid value instead of a default font makes the readers leave the property out.
    return !text.isEmpty() && font.fromString(text) ? QVariant(font) : QVariant();
}

} // namespace

StoredKind stored_kind(const QVariant& value)
{
    const auto entry = std::ranges::find(kinds, QMetaType::Type(value.userType()), &KindEntry::type);
    return entry == kinds.end() ? StoredKind::none : entry->kind;
}

const char* stored_kind_word(StoredKind kind)
{
    const auto entry = std::ranges::find(kinds, kind, &KindEntry::kind);
    return entry == kinds.end() ? "" : entry->word;
}

StoredKind readable_kind(const QString& word)
{
    // The comparison is exact, so "Int" gives `none`.
    const auto entry = std::ranges::find_if(kinds, [&](const KindEntry& e) { return word == QLatin1String(e.word); });
    return entry == kinds.end() || entry->kind == StoredKind::unsigned_integer ? StoredKind::none : entry->kind;
}

QString stored_text(const QVariant& value)
{
    switch (stored_kind(value)) {
    // Latin-1 maps each byte to one character, so stored_value gets the same bytes back.
    case StoredKind::bytes: return QString::fromLatin1(value.toByteArray());
    case StoredKind::font: return font_text(value.value<QFont>());
    // Gives the form "#rrggbb", without alpha.
    case StoredKind::color: return value.value<QColor>().name();
    case StoredKind::real: return QString::fromStdString(exact_text(value.toDouble()));
    default: return value.toString();
    }
}

QVariant stored_value(StoredKind kind, const QString& text)
{
    switch (kind) {
    case StoredKind::text: return text;
    case StoredKind::bytes: return text.toLatin1();
    case StoredKind::font: return font_value(text);
    // A QVariant that holds an invalid QColor would itself count as valid, hence the check
    // beforehand.
    case StoredKind::color: return QColor::isValidColor(text) ? QVariant(QColor(text)) : QVariant();
    case StoredKind::integer: return text.toInt();
    // Anything but exactly "true", even "1", is false.
    case StoredKind::boolean: return text == "true";
    case StoredKind::real: return text.toDouble();
    default: return {};
    }
}
