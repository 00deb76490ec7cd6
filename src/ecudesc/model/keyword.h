#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

/// One row of a table that gives the words of a file format their meaning.
template <class Value>
struct PhKeyword {
    std::string_view text;
    Value value;
};

template <class Value>
constexpr std::optional<Value> find_keyword(std::span<const PhKeyword<Value>> table, std::string_view text)
{
    for (const auto& keyword : table) {
        if (keyword.text == text)
            return keyword.value;
    }
    return std::nullopt;
}

template <class Value, std::size_t size>
constexpr std::optional<Value> find_keyword(const PhKeyword<Value> (&table)[size], std::string_view text)
{
    return find_keyword(std::span<const PhKeyword<Value>>(table), text);
}
