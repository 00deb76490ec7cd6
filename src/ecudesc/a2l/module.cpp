/*
 * Reads a MODULE block into a new layer of the project. parse_module fetches the items and
 * parse_module_item hands each to the parser of its kind, with the Module carrying what they
 * share, such as the byte order and the codings still without a conversion. As blocks may refer to
 * others further down, finish_module settles those points at the end.
 */
#include "ecudesc/a2l/blocks.h"

#include <QScopeGuard>

namespace a2l {

namespace {

// Several words share a type, such as SERAM and CODE. The codes belong to the enumeration table,
// so the tokens must be read while that is in force.
constexpr Choice<PhSegmentType> segment_types[] = {
    {"CODE"_enum, PhSegmentType::code},
    {"SERAM"_enum, PhSegmentType::code},
    {"DATA"_enum, PhSegmentType::data},
    {"EXCLUDE_FROM_FLASH"_enum, PhSegmentType::data},
    {"OFFLINE_DATA"_enum, PhSegmentType::variables},
    {"VARIABLES"_enum, PhSegmentType::variables},
    {"CALIBRATION_VARIABLES"_enum, PhSegmentType::variables},
    {"RESERVED"_enum, PhSegmentType::reserved},
};

constexpr Choice<PhMemoryType> memory_types[] = {
    {"RAM"_enum, PhMemoryType::ram},     {"ROM"_enum, PhMemoryType::rom},
    {"EPROM"_enum, PhMemoryType::eprom}, {"EEPROM"_enum, PhMemoryType::eeprom},
    {"FLASH"_enum, PhMemoryType::flash}, {"REGISTER"_enum, PhMemoryType::registers},
};

constexpr Choice<PhMemoryAttribute> memory_attributes[] = {
    {"INTERN"_enum, PhMemoryAttribute::internal},
    {"EXTERN"_enum, PhMemoryAttribute::external},
};

// CALIBRATION_METHOD is passed over by its nesting, whatever it holds. An item that is neither
// here nor handled in parse_mod_par ends the parse.
constexpr Ignored ignored_in_mod_par[] = {
    {"SUPPLIER"_kw, 1},
    {"CUSTOMER"_kw, 1},
    {"CPU_TYPE"_kw, 1},
    {"CUSTOMER_NO"_kw, 1},
    {"ECU_CALIBRATION_OFFSET"_kw, 1},
    {"NO_OF_INTERFACES"_kw, 1},
    {"PHONE_NO"_kw, 1},
    {"USER"_kw, 1},
    {"SYSTEM_CONSTANT"_kw, 2},
    {block("CALIBRATION_METHOD"_kw), Ignored::anything},
};

constexpr Ignored ignored_in_mod_common[] = {
    {"S_REC_LAYOUT"_kw, 1},
    {"DATA_SIZE"_kw, 1},
    {"DEPOSIT"_kw, 1},
    {"ALIGNMENT_BYTE"_kw, 1},
    {"ALIGNMENT_WORD"_kw, 1},
    {"ALIGNMENT_LONG"_kw, 1},
    {"ALIGNMENT_INT64"_kw, 1},
    {"ALIGNMENT_FLOAT16_IEEE"_kw, 1},
    {"ALIGNMENT_FLOAT32_IEEE"_kw, 1},
    {"ALIGNMENT_FLOAT64_IEEE"_kw, 1},
};

void parse_memory_segment(Input& in, PhLayer& layer)
{
    constexpr int offset_count = 5;

    const auto segment = ph_new<PhMemorySegment>();
    // Any kind of token will do as the name, so a segment may be called like a keyword.
    segment->set_name(in.read_text());
    segment->set_long_name(in.expect_string());
    {
        // The braces keep the enumeration table to these three words. The items below, such as
        // IF_DATA, must be looked up in the former table again. An unknown word warns and gives
        // the zero value.
        const TableScope scope(in, enumeration_table);
        segment->segment_type = in.read_choice(segment_types);
        segment->memory_type = in.read_choice(memory_types);
        segment->attribute = in.read_choice(memory_attributes);
    }
    in.read_integer(segment->address);
    in.read_integer(segment->size);
    // The offsets are not kept, but must be passed to reach the first item.
    in.skip(offset_count);
    // Added before its IF_DATA is read, so an error in there does not lose the segment.
    layer.memory_segments.append(segment);

    while (const int item = in.next_item("MEMORY_SEGMENT"_kw)) {
        if (item != block("IF_DATA"_kw))
            in.unexpected_token();
        parse_if_data(in);
    }
}

/// In MOD_PAR a "/begin" that opens none of its two blocks is passed over.
int next_mod_par_item(Input& in)
{
    int item = in.next_item("MOD_PAR"_kw);
    while (is_block(item) && item != block("MEMORY_SEGMENT"_kw) && item != block("CALIBRATION_METHOD"_kw)) {
        // Putting the word back drops just the "/begin": "/begin VERSION" is then read as the
        // plain item VERSION. The loop is needed because the word put back may itself be a
        // "/begin" that opens another block.
        in.put_back();
        item = in.next_item("MOD_PAR"_kw);
    }
    return item;
}

void parse_mod_par(Input& in, PhLayer& layer)
{
    // A second MOD_PAR adds to the properties of the first.
    if (!layer.properties)
        layer.properties = ph_new<PhPropertyList>();
    const auto read_string = [&](std::string_view key) {
        // A token of another kind is used up and dropped without a warning.
        if (in.next_token() == T_STRING)
            layer.properties->set_string(key, in.text());
    };

    in.expect_string();
    while (const int item = next_mod_par_item(in)) {
        switch (item) {
        case "VERSION"_kw: read_string("mod_par/version"); break;
        case "EPK"_kw: read_string("mod_par/epk"); break;
        case "ECU"_kw: read_string("mod_par/ecu"); break;
        case "ADDR_EPK"_kw:
            // The value is held in 32 bits with a sign, so 0x80000000 is stored as -2147483648.
            if (in.next_token() == T_INTEGER)
                layer.properties->set_int("mod_par/addr_epk", in.token().integer);
            break;
        case block("MEMORY_SEGMENT"_kw): parse_memory_segment(in, layer); break;
        default: in.ignore(item, ignored_in_mod_par);
        }
    }
}

void parse_mod_common(Input& in, Module& module)
{
    in.expect_string();
    while (const int item = in.next_item("MOD_COMMON"_kw)) {
        if (item == "BYTE_ORDER"_kw) {
            module.byte_order = in.read_byte_order();
            // Protocols from an IF_DATA above this block were made before the order was known, and
            // get it here. Those made later take it over in protocol_of. It is assigned directly,
            // so it also replaces an order that a protocol's own block has set.
            for (const PhProtocol* protocol : module.layer.protocols)
                protocol->daq_capabilities->byte_order = module.byte_order;
        } else {
            in.ignore(item, ignored_in_mod_common);
        }
    }
}

// A parser is called with the "/begin" and keyword already read, and must take the block's "/end"
// and keyword too, or the next item would be read from the wrong place.
void parse_module_item(Input& in, Module& module, int item)
{
    PhLayer& layer = module.layer;
    switch (item) {
    case block("MEASUREMENT"_kw): return parse_measurement(in, module);
    case block("CHARACTERISTIC"_kw): return parse_characteristic(in, module);
    case block("RECORD_LAYOUT"_kw): return parse_record_layout(in, layer);
    case block("COMPU_METHOD"_kw): return parse_compu_method(in, layer);
    case block("COMPU_TAB"_kw): return parse_compu_tab(in, layer);
    case block("COMPU_VTAB"_kw): return parse_compu_vtab(in, layer);
    case block("COMPU_VTAB_RANGE"_kw): return parse_compu_vtab_range(in, layer);
    case block("UNIT"_kw): return parse_unit(in, layer);
    case block("MOD_COMMON"_kw): return parse_mod_common(in, module);
    case block("MOD_PAR"_kw): return parse_mod_par(in, layer);
    // The module goes along as the owner, because protocol_of returns null without one.
    case block("IF_DATA"_kw): return parse_if_data(in, {.module = &module});
    case block("A2ML"_kw): return skip_a2ml(in);
    case block("GROUP"_kw): return parse_group(in);
    case block("FUNCTION"_kw): return parse_function(in);
    case block("FRAME"_kw): return parse_frame(in);
    case block("USER_RIGHTS"_kw): return parse_user_rights(in);
    case block("AXIS_PTS"_kw):
    // The token holds the bare keyword that closes the block, while the item has the offset of
    // block added.
    case block("VARIANT_CODING"_kw): return in.skip_block(in.token().code);
    case "/include"_kw:
        // The file name is read to keep the stream in step and to name it in the warning.
        return in.warning("Included file '%s' is not read", in.expect_string("Filename expected").c_str());
    default: in.unexpected_token();
    }
}

/// Settles what may depend on blocks further down the module.
void finish_module(const Module& module)
{
    // MOD_COMMON may stand below the entities or be absent, so their order is settled only now. An
    // entity with an order of its own keeps it; the others take the module's, or little endian if
    // it has none.
    const bool has_byte_order = module.byte_order != PhByteOrder::undefined;
    for (PhEntity* entity : module.layer.entities) {
        if (entity->byte_order == PhByteOrder::undefined)
            entity->byte_order = has_byte_order ? module.byte_order : PhByteOrder::little_endian;
    }
    // The lookup waits until all blocks are read, so the conversion is found wherever it was
    // added. One result serves all the codings on the list.
    PhConversion* conversion = module.layer.find_conversion(no_compu_method);
    for (PhCoding* coding : module.unconverted)
        coding->conversion = conversion;
}

} // namespace

void parse_module(Input& in, PhLayer& project)
{
    const auto layer = ph_new<PhLayer>();
    layer->set_name(in.expect_identifier());
    layer->set_long_name(in.expect_string());
    layer->layer_type = PhLayerType::module;
    project.add_child(layer);

    // What was read before an error stays in the model, and must be as usable as the rest.
    Module module{.layer = *layer};
    // The guard also runs when a syntax error is thrown. It is declared after the module, so it is
    // destroyed first and still finds the module alive.
    const auto finish = qScopeGuard([&] { finish_module(module); });
    while (const int item = in.next_item("MODULE"_kw))
        parse_module_item(in, module, item);
}

} // namespace a2l
