#include "netdb/text_encoding.h"

#include <QTextCodec>

namespace {

QTextCodec& windows_codec()
{
    return *QTextCodec::codecForName("Windows-1252");
}

bool is_utf8(const QByteArray& bytes)
{
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}

} // namespace

std::string decode_database_text(QByteArray bytes)
{
    constexpr std::string_view byte_order_mark = "\xef\xbb\xbf";
    if (bytes.startsWith(byte_order_mark.data()))
        bytes.remove(0, byte_order_mark.size());
    std::string text = (is_utf8(bytes) ? bytes : windows_codec().toUnicode(bytes).toUtf8()).toStdString();
    std::erase(text, '\r');
    return text;
}

QByteArray encode_database_text(const std::string& text)
{
    const QString unicode = QString::fromStdString(text);
    const QByteArray narrow = windows_codec().fromUnicode(unicode);
    const bool reads_back = !is_utf8(narrow) && windows_codec().toUnicode(narrow) == unicode;
    return reads_back ? narrow : QByteArray::fromStdString(text);
}
