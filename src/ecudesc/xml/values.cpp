#include "ecudesc/xml/values.h"

#include "base/text_tokens.h"
#include "ecudesc/model/keyword.h"

namespace {

constexpr PhKeyword<bool> booleans[] = {
    {"true", true},   {"True", true},   {"TRUE", true},   {"1", true},
    {"false", false}, {"False", false}, {"FALSE", false}, {"0", false},
};

/// The parser bounds the depth.
void append_text(std::string& text, XmlNodeRef node)
{
    text += node.text();
    for (const XmlNodeRef child : node)
        append_text(text, child);
}

XmlNodeRef first_text(XmlNodeRef node)
{
    for (const XmlNodeRef child : node) {
        if (child.is_string())
            return child;
    }
    return node.is_string() ? node : XmlNodeRef();
}

double seconds_of(std::string_view duration)
{
    duration = trim_whitespace(duration);
    for (const std::string_view prefix : {"Pp", "Tt"}) {
        if (duration.find_first_of(prefix) == 0)
            duration.remove_prefix(1);
    }
    return ph_text_to_double(duration);
}

template <class Number>
PhRef<PhProperty> property_of(XmlNodeRef node, Number (*convert)(std::string_view))
{
    if (!node)
        return {};
    const XmlNodeRef text = first_text(node);
    return text ? ph_new<PhProperty>(convert(text.text())) : ph_new<PhProperty>();
}

} // namespace

PhString collect_text(XmlNodeRef node)
{
    std::string text;
    append_text(text, node);
    return text.empty() && !node.is_string() ? PhString() : PhString(std::move(text));
}

std::optional<int32_t> int_value(XmlNodeRef node)
{
    return node ? std::optional(ph_text_to_int(first_text(node).text())) : std::nullopt;
}

std::optional<bool> bool_value(XmlNodeRef node)
{
    return find_keyword(booleans, trim_whitespace(first_text(node).text()));
}

PhRef<PhProperty> int_property(XmlNodeRef node)
{
    return property_of(node, ph_text_to_int);
}

PhRef<PhProperty> double_property(XmlNodeRef node)
{
    return property_of(node, ph_text_to_double);
}

PhRef<PhProperty> duration_property(XmlNodeRef node)
{
    return property_of(node, seconds_of);
}

PhRef<PhProperty> number_property(XmlNodeRef node)
{
    if (!node)
        return {};
    auto property = ph_new<PhProperty>();
    property->from_text(collect_text(node));
    return property;
}

PhRef<PhProperty> bool_property(XmlNodeRef node)
{
    return first_text(node) ? ph_int(bool_value(node).value_or(false)) : PhRef<PhProperty>();
}
