#pragma once

// How a value is coded, and how it becomes a physical one.

#include "ecudesc/model/enums.h"
#include "ecudesc/model/property.h"

class PhParameter;

class PhUnit : public PhElementOf<PhKind::unit> {
public:
    PhString display;
};

enum class PhLimitType : uint8_t { open, closed };

/// One scale of a conversion, one case of a multiplexer or one row of a table.
class PhCompuScale : public PhElementOf<PhKind::compu_scale> {
public:
    PhLimitType lower_limit_type = PhLimitType::open;
    PhLimitType upper_limit_type = PhLimitType::open;
    PhProperty lower_limit;
    PhProperty upper_limit;
    PhProperty const_value;
    PhProperty inverse_value;
    PhRef<PhParameter> parameter; ///< the member that this case or row chooses
};

/// Turns coded values into physical ones. Evaluated are the identity, interpolation between two points, and linear
/// and rational functions of first degree with a constant denominator.
class PhConversion : public PhElementOf<PhKind::conversion> {
public:
    /// Sets `result` to the physical value, or to `input` if the conversion is not one of those evaluated.
    /// An integer stays one when the conversion changes nothing. Safe on real-time threads.
    void to_physical(const PhProperty& input, PhProperty& result) const;

    /// physical = factor * coded + offset. False, and both left alone, if the conversion is not of that form.
    bool linear_coefficients(double& factor, double& offset) const;

    PhConversionType conversion_type = PhConversionType::undefined;
    PhRef<PhUnit> unit;
    PhList<PhCompuScale> scales;
    PhList<PhProperty> numerator; ///< highest power first, the constant last
    PhList<PhProperty> denominator;
    PhRef<PhConversion> table; ///< whose scales are the points of an interpolation
};

class PhCoding : public PhElementOf<PhKind::coding> {
public:
    PhBaseType base_type = PhBaseType::undefined;
    int base_bit_size = 0;
    int bit_length = 0;
    int bit_shift = 0;
    PhRef<PhProperty> bit_mask;
    PhRef<PhProperty> phys_min;
    PhRef<PhProperty> phys_max;
    PhRef<PhUnit> unit;
    PhRef<PhConversion> conversion;
    PhRef<PhCoding> base_coding; ///< the base type that an AUTOSAR 3 integer type names
};
