#include "script/compiler/symbol_table.h"

const ScriptSymbol* ScriptSymbolTable::lookup(std::string_view name, int scope_level) const
{
    if (static_cast<size_t>(scope_level) >= scopes_.size())
        return nullptr;
    const auto& by_name = scopes_[scope_level].by_name;
    const auto found = by_name.find(name);
    return found == by_name.end() ? nullptr : found->second;
}

void ScriptSymbolTable::remove_scope(int scope_level)
{
    if (static_cast<size_t>(scope_level) < scopes_.size())
        scopes_[scope_level] = {};
}

void ScriptSymbolTable::adopt(std::unique_ptr<ScriptSymbol> symbol)
{
    if (!symbol)
        return;
    const auto level = static_cast<size_t>(symbol->scope_level);
    if (level >= scopes_.size())
        scopes_.resize(level + 1);
    scopes_[level].by_name[symbol->name] = symbol.get();
    scopes_[level].symbols.push_back(std::move(symbol));
}
