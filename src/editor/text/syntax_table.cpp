// The languages, and finding them by name and extension.

#include "editor/text/keywords.h"
#include "editor/text/syntax.h"

#include <QHash>

#include <deque>

namespace {

constexpr std::string_view usual_separators = "\"'()/&%,;.:-+*{}[]<>|\t ";
// Unlike the usual set, this one leaves out '.', ':' and '-' and takes in '@'. Batch is the one
// language that names it, so a change to the usual set does not reach Batch.
constexpr std::string_view batch_separators = "\"'()/&%,;+*@{}[]<>|\t ";

struct LanguageRules {
    const char* name;
    // Lower case, without dots and with exactly one space between them, since the table splits at
    // each space and lookups are lower-cased. Two spaces in a row would register the empty
    // extension.
    const char* extensions;
    // Neither this nor the extensions are derived from the other, so a new extension goes into
    // both to be recognised and offered in the dialog.
    const char* filter;
    // Unused places are empty views, which build_language passes on like the others. A fourth list
    // needs a larger array.
    std::array<std::string_view, 3> keyword_lists;
    std::string_view line_comment = "//";
    std::string_view preprocessor = "#";
    std::string_view block_comment_start = "/*";
    std::string_view block_comment_end = "*/";
    std::string_view separators = usual_separators;
    bool has_quotes = true;
    // Independent of fold_markers: VHDL folds its keywords alone, while Batch folds both, so that
    // its "rem" also matches "REM".
    bool fold_keywords = false;
    bool fold_markers = false;
};

// clang-format off
constexpr LanguageRules language_rules[] = {
    {.name = "ANSI C", .extensions = "c xpm", .filter = "ANSI C Files (*.c)", .keyword_lists = {keywords::c}},
    {.name = "C/C++", .extensions = "cpp cc cxx c++ h hpp", .filter = "C/C++ Files (*.cpp *.cc *.cxx *.c++ *.h *.hpp)",
     .keyword_lists = {keywords::c, keywords::cpp}},
    {.name = "VHDL", .extensions = "vhd vhdl", .filter = "VHDL Files (*.vhd *.vhdl)",
     .keyword_lists = {keywords::vhdl}, .line_comment = "--", .fold_keywords = true},
    {.name = "YACC", .extensions = "y", .filter = "YACC Files (*.y)", .keyword_lists = {keywords::c, keywords::yacc}},
    {.name = "Zel Signal", .extensions = "sig zts", .filter = "Zel Script Files (*.sig *.zts)",
     .keyword_lists = {keywords::event_script, keywords::zel_signal}},
    {.name = "KVASER T-Script", .extensions = "t", .filter = "KVASER T-Script (*.t)",
     .keyword_lists = {keywords::t_script, keywords::t_script_constants, keywords::t_script_functions}},
    {.name = "KVASER Navigator Script", .extensions = "cns", .filter = "KVASER Navigator Script (*.cns)",
     .keyword_lists = {keywords::event_script}},
    {.name = "Batch", .extensions = "bat", .filter = "Batch Files (*.bat)", .keyword_lists = {keywords::batch},
     .line_comment = "rem", .preprocessor = "", .block_comment_start = "", .block_comment_end = "",
     .separators = batch_separators, .fold_keywords = true, .fold_markers = true},
    {.name = "Shell", .extensions = "sh", .filter = "Shell Scripts (*.sh)", .keyword_lists = {keywords::shell},
     .line_comment = "#", .preprocessor = "", .block_comment_start = "", .block_comment_end = ""},
    {.name = "Java", .extensions = "java", .filter = "Java Files (*.java)",
     .keyword_lists = {keywords::c, keywords::java}, .preprocessor = "import"},
    {.name = "ASAP2", .extensions = "a2l asap2 aml", .filter = "ASAP2 Files (*.a2l *.asap2 *.aml)",
     .keyword_lists = {keywords::a2ml, keywords::asap2}, .line_comment = "", .preprocessor = ""},
    {.name = "HTML", .extensions = "htm html xml", .filter = "HTML Files (*.htm *.html )", .line_comment = "",
     .preprocessor = "", .block_comment_start = "<", .block_comment_end = ">", .has_quotes = false},
    {.name = "Siemens C167", .extensions = "a66", .filter = "C16x Files (*.a66)",
     .keyword_lists = {keywords::c, keywords::c167, keywords::c167_registers}, .line_comment = ";", .preprocessor = "$",
     .block_comment_start = "", .block_comment_end = "", .fold_keywords = true},
    {.name = "CAPL", .extensions = "can", .filter = "CAPL Files (*.can)", .keyword_lists = {keywords::capl},
     .preprocessor = ""},
    {.name = "Python", .extensions = "py", .filter = "Python Files (*.py)", .keyword_lists = {keywords::python},
     .line_comment = "#", .preprocessor = ""},
    {.name = "Z80 Assembler", .extensions = "z80", .filter = "Z80 Assembler Files (*.z80)",
     .keyword_lists = {keywords::z80}, .line_comment = ";", .preprocessor = ""},
};
// clang-format on

SyntaxLanguage build_language(const LanguageRules& rules)
{
    // The marker views are copied without their characters, which works because they refer to
    // string literals that last as long as the program.
    SyntaxLanguage language{.name = rules.name,
                            .line_comment = rules.line_comment,
                            .preprocessor = rules.preprocessor,
                            .block_comment_start = rules.block_comment_start,
                            .block_comment_end = rules.block_comment_end,
                            .has_quotes = rules.has_quotes,
                            .fold_markers = rules.fold_markers,
                            .keywords = KeywordSet(rules.fold_keywords)};
    language.keywords.add_separators(rules.separators);
    for (const std::string_view words : rules.keyword_lists)
        language.keywords.add_all(words);
    return language;
}

struct SyntaxTable {
    // A deque because both hashes keep pointers to its elements: emplace_back on a deque does not
    // move those already there, whereas a growing vector would leave the pointers dangling.
    std::deque<SyntaxLanguage> languages;
    // "Plain text" gets no entry in by_name, which is why looking it up gives null.
    QStringList names{"Plain text"};
    QString file_filter = "All Files (*)";
    QHash<QString, const SyntaxLanguage*> by_name;
    QHash<QString, const SyntaxLanguage*> by_extension;

    SyntaxTable()
    {
        for (const LanguageRules& rules : language_rules) {
            const SyntaxLanguage& language = languages.emplace_back(build_language(rules));
            names << language.name;
            file_filter += QString(";;") + rules.filter;
            by_name.insert(language.name, &language);
            // insert replaces an earlier entry, so if two languages shared an extension, the later
            // one in language_rules would get it.
            for (const QString& extension : QString(rules.extensions).split(' '))
                by_extension.insert(extension, &language);
        }
    }
};

// The first call builds the table, which then stays unchanged until the program ends, so callers
// may keep the pointers and references handed out below.
const SyntaxTable& syntax_table()
{
    static const SyntaxTable table;
    return table;
}

} // namespace

const QStringList& syntax_names()
{
    return syntax_table().names;
}

const QString& syntax_file_filter()
{
    return syntax_table().file_filter;
}

const SyntaxLanguage* syntax_by_name(const QString& name)
{
    return syntax_table().by_name.value(name);
}

const SyntaxLanguage* syntax_by_extension(const QString& extension)
{
    // "CPP" is looked up as "cpp" and finds C/C++. For a missing key value() gives a
    // default-constructed pointer, which is null.
    return syntax_table().by_extension.value(extension.toLower());
}
