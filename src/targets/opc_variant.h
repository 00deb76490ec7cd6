#pragma once

#include "targets/opc_client_api.h"

#include <QString>

#include <cstdint>

/// "DOUBLE[]" for 0x2005: the base type's name, then "()" for a vector, "[]" for an array and "&" for a reference.
QString vartype_name(uint16_t vt);

int32_t variant_to_int(const OpcVariant& value);
double variant_to_double(const OpcVariant& value);
/// Whether a number can be stored as that type; the text and interface types and every flagged type cannot.
bool variant_is_numeric(uint16_t vt);
/// Store the type and then the value converted to it, as far as the type has a conversion.
void variant_set_int(OpcVariant& value, uint16_t vt, int32_t number);
void variant_set_double(OpcVariant& value, uint16_t vt, double number);

/// The text of a string value; empty for another type.
QString variant_text(const OpcVariant& value);

/// A string value that owns its UTF-16 text, for handing into a call.
class OpcTextVariant {
public:
    explicit OpcTextVariant(const QString& text);
    const OpcVariant& variant() const { return variant_; }

private:
    std::u16string text_;
    OpcVariant variant_{};
};

/// An out argument that frees the text the library put into it.
class OpcReceivedVariant {
public:
    OpcReceivedVariant() = default;
    ~OpcReceivedVariant();
    OpcReceivedVariant(const OpcReceivedVariant&) = delete;
    OpcReceivedVariant& operator=(const OpcReceivedVariant&) = delete;

    OpcVariant* out() { return &variant_; }
    const OpcVariant& operator*() const { return variant_; }

private:
    OpcVariant variant_{};
};
