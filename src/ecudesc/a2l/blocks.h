#pragma once

// The block parsers that call each other across files.

#include "ecudesc/a2l/input.h"
#include "ecudesc/model/layer.h"

#include <map>
#include <vector>

namespace a2l {

/// The conversion name that stands for none, unless the module defines it.
constexpr std::string_view no_compu_method = "NO_COMPU_METHOD";

/// XCP DAQ lists by the object id of their capabilities and their number.
using DaqListIndex = std::map<std::pair<uint32_t, int32_t>, PhRef<PhDaqList>>;

/// A module while it is being read.
struct Module {
    PhLayer& layer;
    PhByteOrder byte_order = PhByteOrder::undefined; ///< from MOD_COMMON
    std::vector<PhRef<PhCoding>> unconverted;        ///< those that name `no_compu_method`
    DaqListIndex daq_lists;
};

/// The block that an IF_DATA stands in, if that is one of the two that take anything from it.
struct Owner {
    Module* module = nullptr;
    PhEntity* measurement = nullptr;
};

/// What was found under the name, or else a placeholder for it.
template <class Element>
PhRef<Element> or_placeholder(Element* found, const PhString& name)
{
    return found ? PhRef<Element>(found) : ph_placeholder_by_name<Element>(name);
}

// module.cpp
void parse_module(Input& in, PhLayer& project);

// entities.cpp
void parse_measurement(Input& in, Module& module);
void parse_characteristic(Input& in, Module& module);
void parse_record_layout(Input& in, PhLayer& layer);

// conversions.cpp
void parse_compu_method(Input& in, PhLayer& layer);
void parse_compu_tab(Input& in, PhLayer& layer);
void parse_compu_vtab(Input& in, PhLayer& layer);
void parse_compu_vtab_range(Input& in, PhLayer& layer);
void parse_unit(Input& in, PhLayer& layer);

// unkept_blocks.cpp
void skip_a2ml(Input& in);
void parse_user_rights(Input& in);
void parse_annotation(Input& in);
void parse_group(Input& in);
void parse_function(Input& in);
void parse_frame(Input& in);

// if_data.cpp
void parse_if_data(Input& in, Owner owner = {});

} // namespace a2l
