#pragma once

#include "ecudesc/model/entity.h"

#include <optional>

namespace test_support {

/// An entity as an A2L file describes one, with only what the test sets.
struct EntityFields {
    const char* name = "value";
    PhBaseType base_type = PhBaseType::uinteger;
    int bit_length = 16;
    PhByteOrder byte_order = PhByteOrder::big_endian;
    uint32_t address = 0x1000;
    int bit_shift = 0;
    std::optional<uint32_t> bit_mask{};
    std::optional<double> factor{}; ///< of a linear conversion; `offset` belongs to it
    double offset = 0;
};

inline PhRef<PhEntity> make_entity(const EntityFields& fields)
{
    auto entity = ph_new<PhEntity>();
    entity->set_name(fields.name);
    entity->entity_type = PhEntityType::measurement;
    entity->byte_order = fields.byte_order;
    entity->address = ph_int(int32_t(fields.address));
    auto coding = ph_new<PhCoding>();
    coding->base_type = fields.base_type;
    coding->bit_length = fields.bit_length;
    coding->bit_shift = fields.bit_shift;
    if (fields.bit_mask)
        coding->bit_mask = ph_int(int32_t(*fields.bit_mask));
    if (fields.factor) {
        auto conversion = ph_new<PhConversion>();
        conversion->conversion_type = PhConversionType::linear;
        conversion->numerator.append(ph_double(*fields.factor));
        conversion->numerator.append(ph_double(fields.offset));
        coding->conversion = conversion;
    }
    entity->coding = coding;
    return entity;
}

} // namespace test_support
