#include "ecudesc/xml/reader.h"

#include "ecudesc/model/coding.h"
#include "ecudesc/xml/parser.h"

namespace {

enum class Side { lower, upper };

PhLimitType read_limit(const PhReader& reader, PhProperty& limit, Side side, XmlNodeRef node, int type_attribute)
{
    if (!node)
        return PhLimitType::open;
    const XmlNodeRef type = node.attribute(type_attribute);
    if (type.text() == "INFINITE") {
        limit.set_infinite(side == Side::lower);
        return PhLimitType::open;
    }
    limit.from_text(collect_text(node));
    if (!type || type.text() == "CLOSED")
        return PhLimitType::closed;
    if (type.text() != "OPEN") {
        reader.log(side == Side::lower ? "Invalid lower interval type '%s'\n" : "Invalid upper interval type '%s'\n",
                   collect_text(type).c_str());
    }
    return PhLimitType::open;
}

} // namespace

XmlReader::XmlReader(std::string file_name, const XmlVocabulary& vocabulary)
    : PhReader(std::move(file_name)), vocabulary_(vocabulary)
{
}

int XmlReader::parse(PhWorkspace& workspace)
{
    std::optional<QByteArray> bytes = ph_read_file(file_name());
    if (!bytes) {
        listener().error("Cannot open file '%s'.\n", file_name().c_str());
        return file_name().empty() ? read_failed : cannot_open;
    }

    const XmlNameTable elements(vocabulary_.elements);
    const XmlNameTable attributes(vocabulary_.attributes);
    XmlParser parser(elements, attributes, file_name(), std::move(*bytes), listener());
    const XmlNodeRef document_element = parser.parse().find_child(elements.lookup(vocabulary_.document_element));
    if (!document_element) {
        parser.error("No <%s> element found", vocabulary_.document_element);
        return read_failed;
    }
    return read_document(workspace, document_element);
}

std::vector<XmlNodeRef> XmlReader::items(XmlNodeRef container, int tag, const char* container_name) const
{
    std::vector<XmlNodeRef> found;
    for (const XmlNodeRef child : container) {
        if (child.tag() == tag)
            found.push_back(child);
        else
            invalid_element(container_name, child);
    }
    return found;
}

void XmlReader::invalid_element(const char* container_name, XmlNodeRef child) const
{
    log("Invalid element within <%s>, tag=%d\n", container_name, child.tag());
}

void XmlReader::read_vlist(PhList<PhProperty>& list, XmlNodeRef node, int value_tag) const
{
    for (const XmlNodeRef child : node) {
        if (child.tag() == value_tag)
            list.prepend(number_property(child));
        else
            log("Invalid element within VLIST, tag=%d\n", child.tag());
    }
}

void XmlReader::read_limits(PhCompuScale& scale, XmlNodeRef lower, XmlNodeRef upper, int interval_type_attribute) const
{
    scale.lower_limit_type = read_limit(*this, scale.lower_limit, Side::lower, lower, interval_type_attribute);
    scale.upper_limit_type = read_limit(*this, scale.upper_limit, Side::upper, upper, interval_type_attribute);
}

void XmlReader::read_category(PhConversion& conversion, XmlNodeRef category,
                              std::span<const PhKeyword<PhConversionType>> categories) const
{
    const PhString text = collect_text(category);
    if (const auto type = find_keyword(categories, text))
        conversion.conversion_type = *type;
    else if (text.empty())
        log("Conversion category missing\n");
    else
        log("Invalid conversion category '%s'\n", text.c_str());
}

PhCompuScale& XmlReader::read_compu_scale(PhConversion& conversion, XmlNodeRef node, const XmlScaleNames& names) const
{
    PhCompuScale& scale = conversion.scales.append_new();
    read_limits(scale, node.find_child(names.lower_limit), node.find_child(names.upper_limit), names.interval_type);
    if (const XmlNodeRef text = node.find_child(names.constant, names.text))
        scale.const_value.set_string(collect_text(text));

    const XmlNodeRef coefficients = node.find_child(names.coefficients);
    read_vlist(conversion.numerator, coefficients.find_child(names.numerator), names.value);
    read_vlist(conversion.denominator, coefficients.find_child(names.denominator), names.value);
    return scale;
}
