#pragma once

// What lies in an ECU's memory to be measured or calibrated.

#include "ecudesc/model/coding.h"

#include <array>

class PhRaster;

class PhMemorySegment : public PhElementOf<PhKind::memory_segment> {
public:
    PhMemoryType memory_type = PhMemoryType::undefined;
    PhMemoryAttribute attribute = PhMemoryAttribute::undefined;
    PhSegmentType segment_type = PhSegmentType::undefined;
    PhRef<PhProperty> size;
    PhRef<PhProperty> address;
};

class PhRecordLayout : public PhElementOf<PhKind::record_layout> {
public:
    PhRef<PhCoding> coding; ///< of the stored value
};

enum class PhEntityType { undefined, measurement, value, curve, map, cuboid, value_block, ascii, cube_4, cube_5 };

enum class PhEntityLayout { undefined, row_direction, column_direction };

/// A measurement or a characteristic.
class PhEntity : public PhElementOf<PhKind::entity> {
public:
    void set_dimensions(int x) { set_shape(1, {x, 1, 1}); }
    void set_dimensions(int x, int y) { set_shape(2, {x, y, 1}); }
    void set_dimensions(int x, int y, int z) { set_shape(3, {x, y, z}); }

    PhEntityType entity_type = PhEntityType::undefined;
    PhByteOrder byte_order = PhByteOrder::undefined;
    PhEntityLayout layout = PhEntityLayout::undefined;
    int dimension_count = 0; ///< 0 for a scalar
    std::array<int, 3> dimensions{1, 1, 1};
    PhRef<PhProperty> address;
    PhRef<PhProperty> address_extension;
    PhRef<PhProperty> lower_limit;
    PhRef<PhProperty> upper_limit;
    PhRef<PhCoding> coding;
    PhRef<PhRecordLayout> record_layout;
    PhString symbol_name;            ///< under which a symbol file has the address
    PhList<PhEntity> virtual_inputs; ///< placeholders for what a virtual measurement is computed from

private:
    void set_shape(int count, const std::array<int, 3>& sizes)
    {
        dimension_count = count;
        dimensions = sizes;
    }
};

/// An entity chosen for measuring, known by its short name.
class PhEntityRef : public PhElementOf<PhKind::entity_ref> {
public:
    /// A reference of the same name that shares all but the raster.
    static PhRef<PhEntityRef> create_from(const PhEntityRef& other);

    PhRef<PhProperty> rate;        ///< milliseconds
    PhRef<PhProperty> raster_name; ///< null for polling
    PhRef<PhEntity> entity;
    PhRef<PhRaster> raster;
};
