#pragma once

#include "netdb/attribute.h"

#include <array>
#include <string_view>

/// What the reader and the writer of DBC files agree on.
namespace dbc {

using Object = CANdbAttributeDefinition::Object;

/// Stands where the grammar wants a node and there is none.
inline constexpr std::string_view no_node = "Vector__XXX";
/// Precedes the hexadecimal access flags of an environment variable.
inline constexpr std::string_view access_prefix = "DUMMY_NODE_VECTOR";
inline constexpr uint32_t access_text_flag = 0x8000;

inline constexpr uint32_t max_standard_id = 0x7ff;
inline constexpr uint32_t extended_id_mask = 0x1fffffff;

/// The codes of "SIG_VALTYPE_".
inline constexpr uint32_t float32_code = 1;
inline constexpr uint32_t float64_code = 2;

/// Indexed by `Object`.
inline constexpr std::array<std::string_view, 5> object_keywords{"", "BU_", "BO_", "SG_", "EV_"};
/// Indexed by `Object`: the attribute that holds a name too long or too odd to be an identifier of the file.
inline constexpr std::array<std::string_view, 5> long_name_attributes{
    "", "SystemNodeLongSymbol", "SystemMessageLongSymbol", "SystemSignalLongSymbol", "SystemEnvVarLongSymbol"};
/// Indexed by `CANdbAttributeDefinition::Type`.
inline constexpr std::array<std::string_view, 5> type_keywords{"INT", "HEX", "FLOAT", "STRING", "ENUM"};

/// True for a word that begins a statement which the reader knows.
bool is_keyword(std::string_view word);

} // namespace dbc
