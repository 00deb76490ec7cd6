/*
 * Runs texts through A2lTokenizer and compares what comes out, in the plain mode and in the string
 * mode. The first test flattens the tokens into one line with tokens_of, so that kind, value and
 * order are checked together; the second asks for token after token itself, because there the
 * caller picks the mode for each.
 */
#include "ecudesc/a2l/tokenizer.h"
#include "loaded.h"

namespace {

/// The tokens of a text with blanks between them: a letter for the kind, and the value.
std::string tokens_of(const QByteArray& text)
{
    const Asap2Reader reader("text");
    A2lTokenizer tokenizer(reader, text);
    QByteArrayList tokens;
    while (tokenizer.next_token() != T_EOF) {
        const A2lTokenValue& token = tokenizer.token();
        const QByteArray word(token.text.data(), int(token.text.size()));
        switch (token.code) {
        case T_INTEGER: tokens << "i:" + QByteArray::number(token.integer); break;
        case T_DOUBLE: tokens << "d:" + QByteArray::number(token.number); break;
        case T_STRING: tokens << "s:" + word; break;
        case T_IDENTIFIER: tokens << "w:" + word; break;
        case T_PUNCTUATION: tokens << "p:" + QByteArray::number(token.integer); break;
        case T_INVALID: tokens << "invalid"; break;
        default: tokens << "k:" + word;
        }
    }
    return tokens.join(' ').toStdString();
}

} // namespace

TEST(A2lTokenizer, CutsTextIntoTokens)
{
    // Integers keep their low 32 bits as a signed number: 0x180001000 leaves 0x80001000, which is
    // -2147479552. Punctuation is a signed character code, hence -80 for 0xb0. The explicit length
    // 6 keeps the zero byte that parts x from y.
    const struct {
        QByteArray text;
        std::string tokens;
    } cases[] = {
        {"12 -7 0x1F -0X10 4294967295 0x180001000", "i:12 i:-7 i:31 i:-16 i:-1 i:-2147479552"},
        {"1.5e-3 .5 2. 1E+2", "d:0.0015 d:0.5 d:2 d:100"},
        {"1e - .", "invalid invalid invalid"},
        {"12abc 1.5x[2] 0x1G 1e2x", "w:12abc w:1.5x[2] w:0x1G d:100 w:x"},
        {"/begin /BEGIN ECU DAQ a.b[1]|c,gr\xf6\xdf", "k:/begin w:/BEGIN k:ECU w:DAQ w:a.b[1]|c p:44 w:gr\xf6\xdf"},
        {"\x01{\xb0", "p:1 p:123 p:-80"},
        {R"("a""b" "\t\q\"\\" "")", "s:a\"b s:\tq\"\\ s:"},
        {"\"a\r\nb\xff\"", "s:a\nb"},
        {"a /* /* */ b /*/ */ c // d\ne // f", "w:a w:b w:c w:e"},
        {QByteArray("\xef\xbb\xbfx\0y", 6), "w:x w:y"},
        {QByteArray(5000, 'x'), "w:" + std::string(5000, 'x')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tokens_of(c.text), c.tokens);
}

TEST(A2lTokenizer, StringModeTakesAWordOrMakesUpAnEmptyString)
{
    const Asap2Reader reader("text");
    A2lTokenizer tokenizer(reader, "%5.1 ECU {");
    // A keyword is a plain word in this mode. At the brace the mode makes up an empty string and
    // leaves the brace unread, so next_token still finds it.
    for (const char* text : {"%5.1", "ECU", ""}) {
        EXPECT_EQ(tokenizer.next_in_string_mode(), T_STRING);
        EXPECT_EQ(tokenizer.token().text, text);
    }
    EXPECT_EQ(tokenizer.next_token(), T_PUNCTUATION);
}
