/*
 * Parses short texts with small name tables and compares the resulting tree, written out as one
 * line of text, and the log with what is expected. The cases cover well-formed input, encodings,
 * the place and wording of errors, unknown names and very long hostile input. The last two tests
 * use the same parser to produce nodes for the functions that turn element text into numbers,
 * booleans and durations.
 */
#include "ecudesc/xml/parser.h"
#include "ecudesc/xml/values.h"
#include "support/descriptions.h"

#include <gmock/gmock.h>

#include <QTextCodec>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// A name without a number gets the one after its predecessor, starting at 1: a is 1, b is 2, x:c
// is set to 10, and d becomes 11. The expected outlines rely on these numbers.
constexpr XmlName element_names[] = {"a", "b", {10, "x:c"}, "d"};
constexpr XmlName attribute_names[] = {"id", "x:type"};

// Order of declaration matters: the parser is given the log and both tables, and root is
// initialised by running the parser, so root has to come last.
struct Parsed {
    explicit Parsed(const QByteArray& text) : parser(elements, attributes, "f", text, log), root(parser.parse()) {}

    test_support::RecordingLog log;
    XmlNameTable elements{element_names};
    XmlNameTable attributes{attribute_names};
    XmlParser parser;
    XmlNodeRef root;
};

/// The children as `tag@attribute=value(children)` and `'text'`.
std::string outline(XmlNodeRef node)
{
    std::string text;
    for (const XmlNodeRef child : node) {
        if (child.is_string()) {
            text += "'" + std::string(child.text()) + "'";
            continue;
        }
        text += std::to_string(child.tag());
        // Attributes are asked for by number, so the outline shows them in this order wherever
        // they stand in the tag, and leaves out those the table does not define.
        for (const int id : {1, 2}) {
            if (const XmlNodeRef value = child.attribute(id))
                text += "@" + std::to_string(id) + "=" + std::string(value.text());
        }
        text += "(" + outline(child) + ")";
    }
    return text;
}

} // namespace

TEST(XmlParser, BuildsTheTreeOfWellFormedText)
{
    // Blank text between tags is dropped, but blanks around other text stay. The first of two
    // equal attributes wins, entities are left undecoded, and several top-level elements are
    // accepted. Bytes that are not valid UTF-8 are read as Latin-1, so \260 becomes ° while a
    // proper UTF-8 ° beside it is kept.
    const std::pair<const char*, const char*> cases[] = {
        {"<?xml version='1.0'?>\n<a><b/><b /><x:c>\n </x:c><d></d></a>\n", "1(2()2()10()11())"},
        {"<a x:type = 'it\"s' id=\"1\" id=\"2\"><b/></a>", "1@1=2@2=it\"s(2())"},
        {"<a id=''> x </a>", "1@1=(' x ')"},
        {"<a>one<!-- <b> -- -->two<?pi it's?><![CDATA[<b>]]]></a>", "1('one''two''<b>]')"},
        {"<a>&amp;&#65;</a><b/>", "1('&amp;&#65;')2()"},
        {"<a id='\377'>\260C<b>°C</b></a>", "1@1=ÿ('°C'2('°C'))"},
        {"\357\273\277<a/>", "1()"},
        {"<?xml?><!DOCTYPE a [<!ENTITY e '>'><!-- it's -->]><a/>", "1()"},
    };
    for (const auto& [text, tree] : cases) {
        SCOPED_TRACE(text);
        const Parsed parsed(text);
        EXPECT_EQ(outline(parsed.root), tree);
        EXPECT_THAT(parsed.log.all, IsEmpty());
    }
}

TEST(XmlParser, ReadsUtf16OfEitherOrder)
{
    for (const char* codec : {"UTF-16LE", "UTF-16BE"}) {
        // The four characters take one to four bytes in UTF-8, and the last is a surrogate pair in
        // UTF-16, so two units have to be joined into one character.
        const Parsed parsed(QTextCodec::codecForName(codec)->fromUnicode(QString::fromUtf8("<a>Aé€😀</a>")));
        EXPECT_EQ(outline(parsed.root), "1('Aé€😀')") << codec;
    }
}

TEST(XmlParser, NamesTheLineAndTheFault)
{
    const std::pair<const char*, const char*> cases[] = {
        {"<a>\n<!-- \n", "(f:3): Unexpected EOF in comment"},
        {"<a id='\n", "(f:2): Unexpected EOF in string"},
        {"<a><![CDATA[]]", "(f:1): Unexpected EOF in CDATA"},
        {"<a/>\ntail", "(f:2): Unexpected EOF in text"},
        {"<a", "(f:1): Unexpected EOF in ident"},
        {"<?x ", "(f:1): Unexpected EOF in processing instruction"},
        {"<? ?>", "(f:1): Name of processing instruction expected"},
        {"<a><!-x", "(f:1): Invalid tag format"},
        {"<a><![CDATUM[", "(f:1): Invalid CDATA format"},
        {"<a\n\n/ x>", "(f:3): '>' expected"},
        {"<a><>", "(f:1): Tag name expected"},
        {"<a id>", "(f:1): '=' expected"},
        {"<a id=1>", "(f:1): String value expected"},
        {"<a>\n<b/>", "(f:2): Tag or text expected"},
        {"<a>\r\n</A>", "(f:2): Name of closing tag 'A' does not match name of start tag 'a'"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        const Parsed parsed(text);
        // Fatal, because front() needs an element. Only the first error is compared; others may
        // follow it.
        ASSERT_FALSE(parsed.log.errors.empty());
        EXPECT_EQ(parsed.log.errors.front(), std::string("Error ") + message);
    }
}

TEST(XmlParser, KeepsWhatCameBeforeAnError)
{
    // </d> meets an open b, and parsing stops there. The elements still open at that point stay in
    // the tree, while the b holding 3 is never reached.
    EXPECT_EQ(outline(Parsed("<a><b>1</b><d><b>2</d><b>3</b></a>").root), "1(2('1')11(2('2')))");
}

TEST(XmlParser, WarnsOnceOfEachUnknownName)
{
    const Parsed parsed("junk<a>\n<new new='1'><b/></new>\n<new new='2'/></a>");
    // Unknown elements get tag -1 and keep their children. The second 'new' adds no warning, yet
    // the element and the attribute of that name are each reported once.
    EXPECT_EQ(outline(parsed.root), "1(-1(2())-1())");
    EXPECT_THAT(parsed.log.warnings,
                ElementsAre("Warning (f:1): UNHANDLED: t=1002 (T_TEXT) [junk]", "Warning (f:2): Tag 'new' not defined",
                            "Warning (f:2): Attribute 'new' not defined"));
}

TEST(XmlParser, HostileTextEndsWithAnErrorAndFewMessages)
{
    for (const char* piece : {"<a>", "</a>", "<?x", "<!DOCTYPE"}) {
        const Parsed parsed(QByteArray(piece).repeated(100'000));
        EXPECT_FALSE(parsed.log.errors.empty()) << piece;
        // The bound is far below the 100,000 repetitions, so messages must not grow with the
        // input.
        EXPECT_LT(parsed.log.all.size(), 300u) << piece;
    }
    // Nesting 256 levels deep is still ordinary input and must pass without a message.
    EXPECT_THAT(Parsed(QByteArray("<a>").repeated(256) + QByteArray("</a>").repeated(256)).log.all, IsEmpty());
}

TEST(XmlValues, TellAMissingElementFromAnEmptyOne)
{
    const Parsed parsed("<a/>");
    const XmlNodeRef empty = parsed.root.first_child();
    const XmlNodeRef missing = empty.find_child(1, 2);
    // A missing element gives no property, while an empty one gives a property without a value.
    // The plain int follows suit with nullopt and 0, but bool_property gives nothing for an empty
    // element either.
    EXPECT_FALSE(int_property(missing));
    EXPECT_FALSE(int_property(empty)->has_value());
    EXPECT_EQ(int_value(missing), std::nullopt);
    EXPECT_EQ(int_value(empty), 0);
    EXPECT_FALSE(bool_property(empty));
    EXPECT_TRUE(collect_text(empty).is_null());
}

TEST(XmlValues, ConvertText)
{
    // Integers skip leading blanks, stop at the first character that does not fit, accept
    // hexadecimal, and wrap to 32 bits, so 4294967295 becomes -1. Of the words tried as booleans
    // only TRUE and 1 count as true. The last row joins the text of nested elements: 1, 2 and .5
    // give 12.5.
    const struct {
        PhRef<PhProperty> (*convert)(XmlNodeRef);
        const char* text;
        double value;
    } cases[] = {
        {int_property, " 12abc", 12},
        {int_property, "0x100", 256},
        {int_property, "4294967295", -1},
        {double_property, "1E-2", 0.01},
        {duration_property, "PT0.005S", 0.005},
        {duration_property, "2", 2},
        {bool_property, "TRUE", 1},
        {bool_property, " 1\n", 1},
        {bool_property, "0", 0},
        {bool_property, "yes", 0},
        {number_property, "1<b>2</b>.5", 12.5},
    };
    for (const auto& c : cases) {
        const Parsed parsed(QByteArray("<a>") + c.text + "</a>");
        EXPECT_EQ(c.convert(parsed.root.first_child())->to_double(), c.value) << c.text;
    }
}
