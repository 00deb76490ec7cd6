// Measurements, characteristics and record layouts.

#include "ecudesc/a2l/blocks.h"
#include "ecudesc/model/keyword.h"

#include <QScopeGuard>

namespace a2l {

namespace {

struct DataType {
    PhBaseType base_type;
    int bit_length;
};

constexpr Choice<DataType> data_types[] = {
    {"UBYTE"_enum, {PhBaseType::uinteger, 8}},       {"SBYTE"_enum, {PhBaseType::integer, 8}},
    {"UWORD"_enum, {PhBaseType::uinteger, 16}},      {"SWORD"_enum, {PhBaseType::integer, 16}},
    {"ULONG"_enum, {PhBaseType::uinteger, 32}},      {"SLONG"_enum, {PhBaseType::integer, 32}},
    {"A_UINT64"_enum, {PhBaseType::uinteger, 64}},   {"A_INT64"_enum, {PhBaseType::integer, 64}},
    {"FLOAT32_IEEE"_enum, {PhBaseType::ieee32, 32}}, {"FLOAT64_IEEE"_enum, {PhBaseType::ieee64, 64}},
};

constexpr PhKeyword<PhEntityType> storage_types[] = {
    {"VALUE", PhEntityType::value},   {"CURVE", PhEntityType::curve},         {"MAP", PhEntityType::map},
    {"CUBOID", PhEntityType::cuboid}, {"VAL_BLK", PhEntityType::value_block}, {"ASCII", PhEntityType::ascii},
    {"CUBE_4", PhEntityType::cube_4}, {"CUBE_5", PhEntityType::cube_5},
};

constexpr PhKeyword<PhEntityLayout> layouts[] = {
    {"ROW_DIR", PhEntityLayout::row_direction},
    {"COLUMN_DIR", PhEntityLayout::column_direction},
};

constexpr int names = Ignored::identifiers;

constexpr Ignored ignored_in_measurement[] = {
    {"DISCRETE"_kw, 0},
    {"READ_WRITE"_kw, 0},
    {"FORMAT"_kw, 1},
    {"ERROR_MASK"_kw, 1},
    {"DISPLAY_IDENTIFIER"_kw, 1},
    {"REF_MEMORY_SEGMENT"_kw, 1},
    {"PHYS_UNIT"_kw, 1},
    {"MAX_REFRESH"_kw, 2},
    {"SYMBOL_LINK"_kw, 2},
    {"FUNCTION_LIST"_kw, names},
    {block("FUNCTION_LIST"_kw), names},
};

constexpr Ignored ignored_in_bit_operation[] = {{"LEFT_SHIFT"_kw, 1}, {"RIGHT_SHIFT"_kw, 1}, {"SIGN_EXTEND"_kw, 0}};

// clang-format off
constexpr Ignored ignored_in_characteristic[] = {
    {"READ_ONLY"_kw, 0}, {"GUARD_RAILS"_kw, 0}, {"DISCRETE"_kw, 0},
    {"FORMAT"_kw, 1}, {"NUMBER"_kw, 1}, {"DISPLAY_IDENTIFIER"_kw, 1}, {"REF_MEMORY_SEGMENT"_kw, 1}, {"BIT_MASK"_kw, 1},
    {"COMPARISON_QUANTITY"_kw, 1}, {"CALIBRATION_ACCESS"_kw, 1}, {"PHYS_UNIT"_kw, 1}, {"STEP_SIZE"_kw, 1},
    {"EXTENDED_LIMITS"_kw, 2}, {"MAX_REFRESH"_kw, 2}, {"SYMBOL_LINK"_kw, 2},
    {"FUNCTION_LIST"_kw, names}, {block("FUNCTION_LIST"_kw), names}, {"MAP_LIST"_kw, names},
    {block("AXIS_DESCR"_kw), Ignored::anything},
};

constexpr Ignored ignored_in_record_layout[] = {
    {"STATIC_RECORD_LAYOUT"_kw, 0}, {"IDENTIFICATION"_kw, 2}, {"RESERVED"_kw, 2}, {"RIP_ADDR_W"_kw, 2},
    {"ALIGNMENT_BYTE"_kw, 1}, {"ALIGNMENT_WORD"_kw, 1}, {"ALIGNMENT_LONG"_kw, 1}, {"ALIGNMENT_INT64"_kw, 1},
    {"ALIGNMENT_FLOAT16_IEEE"_kw, 1}, {"ALIGNMENT_FLOAT32_IEEE"_kw, 1}, {"ALIGNMENT_FLOAT64_IEEE"_kw, 1},
    {"FIX_NO_AXIS_PTS_X"_kw, 1}, {"FIX_NO_AXIS_PTS_Y"_kw, 1}, {"FIX_NO_AXIS_PTS_Z"_kw, 1}, {"FIX_NO_AXIS_PTS_4"_kw, 1},
    {"FIX_NO_AXIS_PTS_5"_kw, 1},
    {"NO_AXIS_PTS_X"_kw, 2}, {"NO_AXIS_PTS_Y"_kw, 2}, {"NO_AXIS_PTS_Z"_kw, 2}, {"NO_AXIS_PTS_4"_kw, 2},
    {"NO_AXIS_PTS_5"_kw, 2},
    {"NO_RESCALE_X"_kw, 2}, {"NO_RESCALE_Y"_kw, 2}, {"NO_RESCALE_Z"_kw, 2}, {"NO_RESCALE_4"_kw, 2},
    {"NO_RESCALE_5"_kw, 2},
    {"SRC_ADDR_X"_kw, 2}, {"SRC_ADDR_Y"_kw, 2}, {"SRC_ADDR_Z"_kw, 2}, {"SRC_ADDR_4"_kw, 2}, {"SRC_ADDR_5"_kw, 2},
    {"RIP_ADDR_X"_kw, 2}, {"RIP_ADDR_Y"_kw, 2}, {"RIP_ADDR_Z"_kw, 2}, {"RIP_ADDR_4"_kw, 2}, {"RIP_ADDR_5"_kw, 2},
    {"SHIFT_OP_X"_kw, 2}, {"SHIFT_OP_Y"_kw, 2}, {"SHIFT_OP_Z"_kw, 2}, {"SHIFT_OP_4"_kw, 2}, {"SHIFT_OP_5"_kw, 2},
    {"DIST_OP_X"_kw, 2}, {"DIST_OP_Y"_kw, 2}, {"DIST_OP_Z"_kw, 2}, {"DIST_OP_4"_kw, 2}, {"DIST_OP_5"_kw, 2},
    {"OFFSET_X"_kw, 2}, {"OFFSET_Y"_kw, 2}, {"OFFSET_Z"_kw, 2}, {"OFFSET_4"_kw, 2}, {"OFFSET_5"_kw, 2},
    {"AXIS_PTS_X"_kw, 4}, {"AXIS_PTS_Y"_kw, 4}, {"AXIS_PTS_Z"_kw, 4}, {"AXIS_PTS_4"_kw, 4}, {"AXIS_PTS_5"_kw, 4},
    {"AXIS_RESCALE_X"_kw, 5}, {"AXIS_RESCALE_Y"_kw, 5}, {"AXIS_RESCALE_Z"_kw, 5}, {"AXIS_RESCALE_4"_kw, 5},
    {"AXIS_RESCALE_5"_kw, 5},
};
// clang-format on

using Sizes = std::array<int, 3>;

/// What a measurement says of its dimensions.
struct Shape {
    std::optional<Sizes> matrix;
    std::optional<int> array_size;
};

/// Reads the name and the long identifier.
PhEntity& add_entity(Input& in, const Module& module)
{
    const auto entity = ph_new<PhEntity>();
    entity->set_name(in.expect_identifier());
    entity->set_long_name(in.expect_string());
    entity->entity_type = PhEntityType::measurement;
    entity->byte_order = module.byte_order;
    entity->coding = ph_new<PhCoding>();
    module.layer.entities.append(entity);
    return *entity;
}

bool read_data_type(Input& in, PhCoding& coding)
{
    in.next_enumerator();
    const auto type = in.meaning(data_types);
    if (type) {
        coding.base_type = type->base_type;
        coding.bit_length = type->bit_length;
    }
    return type.has_value();
}

void set_conversion(PhCoding& coding, const PhString& name, Module& module)
{
    if (name == no_compu_method)
        module.unconverted.emplace_back(&coding);
    else
        coding.conversion = or_placeholder(module.layer.find_conversion(name), name);
}

PhRef<PhProperty> read_limit(Input& in, const char* which)
{
    in.next_token();
    if (in.token().is_number())
        return in.make_number_property();
    in.warning("Unexpected type for %s limit.", which);
    return nullptr;
}

void read_limits(Input& in, PhEntity& entity)
{
    entity.lower_limit = read_limit(in, "lower");
    entity.upper_limit = read_limit(in, "upper");
}

/// Unlike `Input::read_integer` this takes no double.
bool next_is_integer(Input& in)
{
    if (in.next_token() != T_INTEGER)
        in.unexpected_token_warning();
    return in.token().code == T_INTEGER;
}

void read_address(Input& in, PhRef<PhProperty>& field)
{
    if (next_is_integer(in))
        field = ph_int(in.low_32_bits());
}

Sizes read_matrix_dim(Input& in)
{
    Sizes sizes{1, 1, 1};
    for (std::size_t axis = 0; axis < sizes.size() && in.accept(T_INTEGER); ++axis)
        sizes[axis] = in.token().integer;
    return sizes;
}

void set_dimensions(const Input& in, PhEntity& entity, const Shape& shape)
{
    const auto [x, y, z] = shape.matrix.value_or(Sizes{shape.array_size.value_or(1), 1, 1});
    if (z != 1)
        entity.set_dimensions(x, y, z);
    else if (y != 1)
        entity.set_dimensions(x, y);
    else if (x != 1)
        entity.set_dimensions(x);
    if (shape.array_size && double(x) * y * z != *shape.array_size)
        in.warning("Array-size mismatch (%d).", *shape.array_size);
}

void read_layout(Input& in, PhEntity& entity)
{
    if (in.next_token() != T_IDENTIFIER)
        in.unexpected_token_warning();
    else if (const auto layout = find_keyword(layouts, in.token().text))
        entity.layout = *layout;
    else
        in.warning("Unexpected LAYOUT '%s'", in.text().c_str());
}

void parse_virtual(Input& in, PhEntity& entity)
{
    while (in.accept(T_IDENTIFIER))
        entity.virtual_inputs.append(ph_placeholder_by_name<PhEntity>(in.text()));
    in.expect_end("VIRTUAL"_kw);
}

void parse_measurement_item(Input& in, PhEntity& entity, Shape& shape, int item)
{
    switch (item) {
    case "ECU_ADDRESS"_kw: read_address(in, entity.address); break;
    case "ECU_ADDRESS_EXTENSION"_kw: read_address(in, entity.address_extension); break;
    case "ARRAY_SIZE"_kw:
        if (next_is_integer(in))
            shape.array_size = in.token().integer;
        break;
    case "MATRIX_DIM"_kw: shape.matrix = read_matrix_dim(in); break;
    case "BIT_MASK"_kw: in.read_integer(entity.coding->bit_mask); break;
    case "BYTE_ORDER"_kw: entity.byte_order = in.read_byte_order(); break;
    case "LAYOUT"_kw: read_layout(in, entity); break;
    case block("IF_DATA"_kw): parse_if_data(in, {.measurement = &entity}); break;
    case block("ANNOTATION"_kw): parse_annotation(in); break;
    case block("BIT_OPERATION"_kw): in.ignore_rest("BIT_OPERATION"_kw, ignored_in_bit_operation); break;
    case block("VIRTUAL"_kw): parse_virtual(in, entity); break;
    default: in.ignore(item, ignored_in_measurement);
    }
}

void read_storage_type(Input& in, PhEntity& entity)
{
    if (in.next_token() != T_IDENTIFIER)
        return;
    if (const auto type = find_keyword(storage_types, in.token().text))
        entity.entity_type = *type;
    else
        in.warning("Unexpected storage type '%s'.", in.text().c_str());
}

// A DEPENDENT_CHARACTERISTIC or VIRTUAL_CHARACTERISTIC: formula { identifier }
void parse_computed_characteristic(Input& in, int keyword)
{
    in.skip(1);
    in.skip_all(T_IDENTIFIER);
    in.expect_end(keyword);
}

void parse_characteristic_item(Input& in, PhEntity& entity, int item)
{
    switch (item) {
    case "BYTE_ORDER"_kw: entity.byte_order = in.read_byte_order(); break;
    case "ECU_ADDRESS_EXTENSION"_kw: read_address(in, entity.address_extension); break;
    case "MATRIX_DIM"_kw: read_matrix_dim(in); break;
    case block("IF_DATA"_kw): parse_if_data(in); break;
    case block("ANNOTATION"_kw): parse_annotation(in); break;
    case block("DEPENDENT_CHARACTERISTIC"_kw):
    case block("VIRTUAL_CHARACTERISTIC"_kw): parse_computed_characteristic(in, in.token().code); break;
    default: in.ignore(item, ignored_in_characteristic);
    }
}

// FNC_VALUES position data_type index_mode address_type
void parse_fnc_values(Input& in, PhRecordLayout& layout)
{
    in.skip(1);
    layout.coding = ph_new<PhCoding>();
    if (!read_data_type(in, *layout.coding))
        in.error("%s", in.unexpected_token_text().c_str());
    in.skip(2);
}

} // namespace

// MEASUREMENT name long_identifier data_type conversion resolution accuracy lower_limit upper_limit { item }
void parse_measurement(Input& in, Module& module)
{
    PhEntity& entity = add_entity(in, module);
    if (!read_data_type(in, *entity.coding))
        in.unexpected_token();
    set_conversion(*entity.coding, in.expect_identifier(), module);
    in.skip(2);
    read_limits(in, entity);

    Shape shape;
    const auto also_after_an_error = qScopeGuard([&] { set_dimensions(in, entity, shape); });
    while (const int item = in.next_item("MEASUREMENT"_kw))
        parse_measurement_item(in, entity, shape, item);
}

// CHARACTERISTIC name long_identifier type address record_layout max_difference conversion lower upper { item }
void parse_characteristic(Input& in, Module& module)
{
    PhEntity& entity = add_entity(in, module);
    read_storage_type(in, entity);
    read_address(in, entity.address);
    const PhString layout = in.read_text();
    entity.record_layout = or_placeholder(module.layer.find_record_layout(layout), layout);
    in.skip(1);
    set_conversion(*entity.coding, in.read_text(), module);
    read_limits(in, entity);

    while (const int item = in.next_item("CHARACTERISTIC"_kw))
        parse_characteristic_item(in, entity, item);
}

void parse_record_layout(Input& in, PhLayer& layer)
{
    const auto layout = ph_new<PhRecordLayout>();
    layout->set_name(in.expect_identifier());
    layer.record_layouts.append(layout);

    while (const int item = in.next_item("RECORD_LAYOUT"_kw)) {
        if (item == "FNC_VALUES"_kw)
            parse_fnc_values(in, *layout);
        else
            in.ignore(item, ignored_in_record_layout);
    }
}

} // namespace a2l
