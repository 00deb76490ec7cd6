/*
 * Feeds short source texts to the language tables and compares the class of every character with a
 * picture of the same shape. The helper tokenizes line by line with one shared state, so a
 * comment, directive or string can be checked across line ends. The remaining tests cover run
 * length and the lookups by name and extension.
 */
#include "editor/text/syntax.h"

#include <gtest/gtest.h>

namespace {

/// A letter for each character: keyword, string, quoted character, preprocessor, line and block comment.
std::string classes(const SyntaxLanguage& language, const QString& text)
{
    QStringList pictures;
    // Lives outside the loop because an open block comment or a continued directive must reach the
    // next line.
    SyntaxState state;
    for (const QString& line : text.split('\n')) {
        QString picture;
        // The token kind indexes the letters, so their order must follow the enumeration; a kind
        // of 2 gives k, and a token of length 3 gives "kkk".
        for (const Token& token : language.tokenize(line.toStdString(), state))
            picture += QString(token.length, " .ksqplb"[token.kind]);
        pictures << picture;
    }
    return pictures.join('\n').toStdString();
}

TEST(Syntax, ClassifiesEachCharacter)
{
    const struct {
        const char* extension;
        const char* text;
        const char* classes;
    } cases[] = {
        {"c", "int(int1 _int print interrupt", "kkk.................kkkkkkkkk"},
        {"c", "a /* b */\nif", "..bbbbbbb\nkk"},
        {"c", "/*/ a\n\nif */if// x", "bbbbb\n\nbbbbbkkllll"},
        {"c", R"("a\"b" "\\" '\'' "\\\"" "open)", "ssssss.ssss.qqqq.ssssss.sssss"},
        {"c", "\"open\nif", "sssss\nkk"},
        {"c", " #if \"s\" \\ \nx int\ny # z", ".ppppsssppp\nppkkk\n....."},
        {"C", "class", "....."},
        {"hpp", "class", "kkkkk"},
        {"vhd", "END If; -- x", "kkk.kk..llll"},
        {"y", "%token $10", "kkkkkk.kkk"},
        {"sig", "on CanMessage", "kk.kkkkkkkkkk"},
        {"cns", "on this", "kk....."},
        {"t", "canWrite(M_PI)", "kkkkkkkk.kkkk."},
        {"bat", "@ECHO a.echo REMark", ".kkkk........llllll"},
        {"sh", "cd /* # x", "kk....lll"},
        {"java", "import a;", "ppppppppp"},
        {"a2l", "/begin MOD_PAR // x", "kkkkkk.kkkkkkk....."},
        {"xml", "\"a\"<b\nc>d", "...bb\nbb."},
        {"a66", "$x\nMOV R1,#2 ;c", "pp\nkkk.kk....ll"},
        {"can", "on preStart", "kk.kkkkkkkk"},
        {"py", "def f # x", "kkk...lll"},
        {"z80", "ld a ;x", "kk...ll"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_NE(syntax_by_extension(c.extension), nullptr);
        EXPECT_EQ(classes(*syntax_by_extension(c.extension), c.text), c.classes);
    }
}

TEST(Syntax, AVeryLongRunKeepsItsClass)
{
    // The two slashes and 70,000 letters make one token of 70,002, more than 16 bits can count.
    SyntaxState state;
    EXPECT_EQ(syntax_by_name("ANSI C")->tokenize("//" + std::string(70'000, 'x'), state),
              (TokenList{{TOKEN_LINE_COMMENT, 70'002}}));
}

TEST(Syntax, EveryListedNameButTheFirstIsALanguage)
{
    // The count includes "Plain text", which is listed but has no language and so gives null.
    ASSERT_EQ(syntax_names().size(), 17);
    for (const QString& name : syntax_names())
        EXPECT_EQ(syntax_by_name(name) == nullptr, name == "Plain text");
    EXPECT_EQ(syntax_by_name("ansi c"), nullptr);
    EXPECT_EQ(syntax_by_extension("txt"), nullptr);
    EXPECT_TRUE(syntax_file_filter().startsWith("All Files (*);;ANSI C Files (*.c);;"));
}

} // namespace
