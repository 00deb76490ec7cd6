#pragma once

#include "script/compiler/symbol.h"

#include <memory>
#include <unordered_map>

/// Owns the symbols of one program. A symbol is identified by its name and its scope level.
class ScriptSymbolTable {
public:
    /// Takes the symbol in at its own scope level, where it hides an earlier one of that name, and returns it.
    /// Hosts may insert symbols before a compile and from the compiler's callbacks.
    template <class T>
    T* insert(std::unique_ptr<T> symbol)
    {
        T* const inserted = symbol.get();
        adopt(std::move(symbol));
        return inserted;
    }

    const ScriptSymbol* lookup(std::string_view name, int scope_level = 0) const;

    /// The symbol if it is a T, else null: `symbols.find<ScriptVariable>("this_value_i")`.
    template <class T>
    const T* find(std::string_view name, int scope_level = 0) const
    {
        const ScriptSymbol* symbol = lookup(name, scope_level);
        return symbol ? symbol->as<T>() : nullptr;
    }

    /// Deletes every symbol of the level.
    void remove_scope(int scope_level);

private:
    struct Scope {
        std::vector<std::unique_ptr<ScriptSymbol>> symbols;
        std::unordered_map<std::string_view, const ScriptSymbol*> by_name;
    };

    void adopt(std::unique_ptr<ScriptSymbol> symbol);

    std::deque<Scope> scopes_; // indexed by scope level
};
