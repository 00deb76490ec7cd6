/*
 * Turns texts into the bytes of measurement files, using a round trip to notice characters that
 * Latin-1 cannot hold.
 */
#include "logging/signals/output_encoding.h"

std::string to_8bit(const QString& text)
{
    const QByteArray latin1 = text.toLatin1();
    return QString::fromLatin1(latin1) == text ? latin1.toStdString() : text.toStdString();
}

void append_text_field(std::string& out, std::string_view text, size_t size)
{
    // `size` must be at least 1, as 0 - 1 would wrap around. A size of 32 keeps at most 31 bytes.
    const std::string_view kept = text.substr(0, size - 1);
    out += kept;
    out.append(size - kept.size(), '\0');
}
