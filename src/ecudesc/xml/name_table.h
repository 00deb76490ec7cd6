#pragma once

#include <span>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

/// An entry in a format's list of element or attribute names. The list is numbered like an enumeration that starts
/// at 1: `{"A", "B", {100, "C"}, "D"}` gives 1, 2, 100 and 101. Messages show these numbers.
struct XmlName {
    constexpr XmlName(const char* name) : text(name) {}
    constexpr XmlName(int id, const char* name) : text(name), explicit_id(id) {}

    constexpr int id_after(int previous_id) const { return explicit_id > 0 ? explicit_id : previous_id + 1; }

    std::string_view text;
    int explicit_id = 0;
};

/// The id of a name, found while compiling, so that a misspelt name does not build. A format wraps it in a literal:
///
///     consteval int operator""_tag(const char* text, std::size_t) { return xml_name_id(element_names, text); }
consteval int xml_name_id(std::span<const XmlName> names, std::string_view text)
{
    int id = 0;
    for (const XmlName& name : names) {
        id = name.id_after(id);
        if (name.text.size() == text.size() && name.text == text)
            return id;
    }
    throw std::invalid_argument("the name is not in the list");
}

/// Gives the parser the id of a name. Names are exact, prefix included.
class XmlNameTable {
public:
    static constexpr int unknown = -1;

    explicit XmlNameTable(std::span<const XmlName> names);

    int lookup(std::string_view name) const;

private:
    std::unordered_map<std::string_view, int> ids_;
};
