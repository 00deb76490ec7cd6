#include "script/compiler/operand.h"

#include "script/compiler/symbol.h"

namespace script {

uint32_t Operand::object_size() const
{
    switch (index_count) {
    case 0: return static_cast<uint32_t>(variable->data_size());
    case 1: return static_cast<uint32_t>(variable->row_size());
    default: return variable->element_size();
    }
}

} // namespace script
