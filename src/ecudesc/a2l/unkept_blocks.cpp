// Blocks whose syntax is checked although the model keeps nothing of them.

#include "ecudesc/a2l/blocks.h"

namespace a2l {

namespace {

constexpr int names = Ignored::identifiers;

// The second value tells what follows the keyword: a count of values, 0 for a lone flag, or a list
// of names.
constexpr Ignored ignored_in_group[] = {
    {"ROOT"_kw, 0},
    {block("REF_CHARACTERISTIC"_kw), names},
    {block("REF_MEASUREMENT"_kw), names},
    {block("FUNCTION_LIST"_kw), names},
    {block("SUB_GROUP"_kw), names},
};

// A keyword and its `block` form are different codes, so each list of names has two entries and is
// accepted both with and without "/begin".
constexpr Ignored ignored_in_function[] = {
    {"FUNCTION_VERSION"_kw, 1},
    {"REF_CHARACTERISTIC"_kw, names},
    {block("REF_CHARACTERISTIC"_kw), names},
    {"DEF_CHARACTERISTIC"_kw, names},
    {block("DEF_CHARACTERISTIC"_kw), names},
    {"IN_MEASUREMENT"_kw, names},
    {block("IN_MEASUREMENT"_kw), names},
    {"OUT_MEASUREMENT"_kw, names},
    {block("OUT_MEASUREMENT"_kw), names},
    {"LOC_MEASUREMENT"_kw, names},
    {block("LOC_MEASUREMENT"_kw), names},
    {"SUB_FUNCTION"_kw, names},
    {block("SUB_FUNCTION"_kw), names},
};

// Reads the items up to the end of the block named by `keyword`. ANNOTATION and IF_DATA have a
// structure of their own and go to their parsers; other items are looked up in the caller's table.
void parse_collection(Input& in, int keyword, std::span<const Ignored> ignored)
{
    while (const int item = in.next_item(keyword)) {
        switch (item) {
        case block("ANNOTATION"_kw): parse_annotation(in); break;
        case block("IF_DATA"_kw): parse_if_data(in); break;
        default: in.ignore(item, ignored);
        }
    }
}

} // namespace

// The description language inside has no "/end" of its own.
void skip_a2ml(Input& in)
{
    in.skip_to_end();
    in.close_block("A2ML"_kw);
}

void parse_user_rights(Input& in)
{
    in.skip(1); // user level
    while (const int item = in.next_item("USER_RIGHTS"_kw)) {
        if (item == block("REF_GROUP"_kw)) {
            in.skip_all(T_IDENTIFIER);
            // This block is closed step by step, to give a message of its own when the wrong word
            // follows "/end".
            in.expect(T_END);
            in.expect("REF_GROUP"_kw, "Keyword REF_GROUP expected after /end");
        } else if (item != "READ_ONLY"_kw) {
            in.unexpected_token();
        }
    }
}

void parse_annotation(Input& in)
{
    static constexpr Ignored ignored[] = {{"ANNOTATION_LABEL"_kw, 1}, {"ANNOTATION_ORIGIN"_kw, 1}};
    while (const int item = in.next_item("ANNOTATION"_kw)) {
        if (item == block("ANNOTATION_TEXT"_kw)) {
            in.skip_all(T_STRING);
            in.expect_end("ANNOTATION_TEXT"_kw);
        } else {
            in.ignore(item, ignored);
        }
    }
}

void parse_group(Input& in)
{
    in.skip(2); // name, long identifier
    parse_collection(in, "GROUP"_kw, ignored_in_group);
}

void parse_function(Input& in)
{
    // Has to be an identifier, unlike the name of a group or a frame, which is only skipped.
    in.expect_identifier();
    in.skip(1); // long identifier
    parse_collection(in, "FUNCTION"_kw, ignored_in_function);
}

void parse_frame(Input& in)
{
    in.skip(4); // name, long identifier, scaling unit, rate
    while (const int item = in.next_item("FRAME"_kw)) {
        switch (item) {
        // The list has no end mark of its own: the first token that is no identifier ends it and
        // belongs to the next item.
        case "FRAME_MEASUREMENT"_kw: in.skip_all(T_IDENTIFIER); break;
        case block("IF_DATA"_kw): parse_if_data(in); break;
        default: in.unexpected_token();
        }
    }
}

} // namespace a2l
