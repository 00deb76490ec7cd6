#pragma once

#include <QStringList>

#include <optional>

/// How a condition compares a value with its reference. The numbers are stored in configuration files, which may
/// hold others too.
enum class Relation { equal, not_equal, greater, less, greater_equal, less_equal };

/// Nothing for a number that is no relation.
template <class Number>
constexpr std::optional<bool> relation_holds(Relation relation, Number value, Number reference)
{
    switch (relation) {
    case Relation::equal: return value == reference;
    case Relation::not_equal: return value != reference;
    case Relation::greater: return value > reference;
    case Relation::less: return value < reference;
    case Relation::greater_equal: return value >= reference;
    case Relation::less_equal: return value <= reference;
    }
    return std::nullopt;
}

/// ">=" and "greater or equal (>=)"; both are empty for a number that is no relation.
QString relation_symbol(Relation relation);
QString relation_text(Relation relation);

/// The texts of all relations, by number.
QStringList relation_texts();
