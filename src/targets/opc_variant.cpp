/*
 * Converts between the tagged values of the OPC client library and the numbers and strings of the
 * program. The type tag decides which union member is read or written, and a tag without a
 * conversion reads as zero or as empty text. Both setters go through `store`, which takes the
 * number as integer and as floating point and picks the one that suits the tag. Two small classes
 * handle the lifetime of string values, one for text going into a call and one for text coming
 * out.
 */
#include "targets/opc_variant.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace {

// The position is the type code, so entries may not be moved; codes without a name hold an empty
// string to keep the later ones in place.
constexpr std::array<const char*, 24> base_names{
    "",     "",          "SHORT",  "LONG",         "FLOAT",    "DOUBLE",    "CY",  "DATE",
    "BSTR", "IDispatch", "SCODE",  "VARIANT_BOOL", "",         "IUnknown",  "",    "",
    "CHAR", "BYTE",      "USHORT", "ULONG",        "LONGLONG", "ULONGLONG", "INT", "UINT",
};

// Doubles outside the target's range wrap as an integer conversion does, instead of being undefined.
int64_t truncated(double number)
{
    // NaN and the infinities have no integer counterpart and become 0.
    if (!std::isfinite(number))
        return 0;
    const double t = std::trunc(number);
    // The limit lies just below 2^63, about 9.223e18, so that the cast below stays defined; larger
    // magnitudes saturate by sign.
    if (t >= 9.2e18 || t <= -9.2e18)
        return t < 0 ? INT64_MIN : INT64_MAX;
    return int64_t(t);
}

// Narrow types keep the low bits: 70000 stored as OPC_VT_I2 becomes 70000 - 65536 = 4464. For a
// type without a conversion only the tag changes.
void store(OpcVariant& value, uint16_t vt, int64_t number, double real)
{
    value.vt = vt;
    switch (vt) {
    case OPC_VT_I2:
    case OPC_VT_BOOL:
    case OPC_VT_UI2: value.value.ui2 = uint16_t(number); break;
    case OPC_VT_I4:
    case OPC_VT_UI4:
    case OPC_VT_INT:
    case OPC_VT_UINT: value.value.ui4 = uint32_t(number); break;
    case OPC_VT_R4: value.value.r4 = float(real); break;
    case OPC_VT_R8: value.value.r8 = real; break;
    case OPC_VT_I1:
    case OPC_VT_UI1: value.value.ui1 = uint8_t(number); break;
    case OPC_VT_I8:
    case OPC_VT_UI8: value.value.i8 = number; break;
    default: break;
    }
}

} // namespace

QString vartype_name(uint16_t vt)
{
    const unsigned base = vt & 0xfff;
    QString name = base < base_names.size() ? base_names[base] : "";
    if (vt & OPC_VT_VECTOR)
        name += "()";
    if (vt & OPC_VT_ARRAY)
        name += "[]";
    if (vt & OPC_VT_BYREF)
        name += "&";
    return name;
}

int32_t variant_to_int(const OpcVariant& value)
{
    const auto& v = value.value;
    switch (value.vt) {
    case OPC_VT_I2:
    case OPC_VT_BOOL: return v.i2;
    case OPC_VT_I4:
    case OPC_VT_UI4:
    case OPC_VT_INT:
    // An unsigned value above the signed range comes out negative: 4294967295 gives -1 here, but
    // 4294967295.0 from `variant_to_double`.
    case OPC_VT_UINT: return v.i4;
    case OPC_VT_R4: return int32_t(truncated(v.r4));
    case OPC_VT_R8: return int32_t(truncated(v.r8));
    case OPC_VT_I1: return v.i1;
    case OPC_VT_UI1: return v.ui1;
    case OPC_VT_UI2: return v.ui2;
    case OPC_VT_I8:
    // Keeps the low 32 bits, so 0x100000005 gives 5.
    case OPC_VT_UI8: return int32_t(uint32_t(v.ui8));
    default: return 0;
    }
}

double variant_to_double(const OpcVariant& value)
{
    const auto& v = value.value;
    switch (value.vt) {
    case OPC_VT_I2:
    case OPC_VT_BOOL: return v.i2;
    case OPC_VT_I4:
    case OPC_VT_INT: return v.i4;
    case OPC_VT_UI4:
    case OPC_VT_UINT: return v.ui4;
    case OPC_VT_R4: return v.r4;
    case OPC_VT_R8: return v.r8;
    case OPC_VT_I1: return v.i1;
    case OPC_VT_UI1: return v.ui1;
    case OPC_VT_UI2: return v.ui2;
    // A double holds integers exactly only up to 2^53; larger ones are rounded.
    case OPC_VT_I8: return double(v.i8);
    case OPC_VT_UI8: return double(v.ui8);
    default: return 0.0;
    }
}

bool variant_is_numeric(uint16_t vt)
{
    switch (vt) {
    case OPC_VT_I2:
    case OPC_VT_I4:
    case OPC_VT_R4:
    case OPC_VT_R8:
    case OPC_VT_BOOL:
    case OPC_VT_I1:
    case OPC_VT_UI1:
    case OPC_VT_UI2:
    case OPC_VT_UI4:
    case OPC_VT_I8:
    case OPC_VT_UI8:
    case OPC_VT_INT:
    case OPC_VT_UINT: return true;
    default: return false;
    }
}

void variant_set_int(OpcVariant& value, uint16_t vt, int32_t number)
{
    store(value, vt, number, double(number));
}

void variant_set_double(OpcVariant& value, uint16_t vt, double number)
{
    store(value, vt, truncated(number), number);
}

QString variant_text(const OpcVariant& value)
{
    if (value.vt != OPC_VT_BSTR || !value.value.text)
        return {};
    // Without a length, Qt reads up to the terminating zero, so the text must have one.
    return QString::fromUtf16(value.value.text);
}

// The variant points into `text_`, so this object has to outlive the call that receives the
// variant.
OpcTextVariant::OpcTextVariant(const QString& text) : text_(text.toStdU16String())
{
    variant_.vt = OPC_VT_BSTR;
    variant_.value.text = reinterpret_cast<uint16_t*>(text_.data());
}

OpcReceivedVariant::~OpcReceivedVariant()
{
    // Other types own no memory here, and their union bits must not be taken for a pointer. `free`
    // accepts null, so a string without text needs no test.
    if (variant_.vt == OPC_VT_BSTR)
        std::free(variant_.value.text);
}
