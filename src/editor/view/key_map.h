#pragma once

#include <QKeySequence>
#include <QStringList>

#include <optional>
#include <string_view>
#include <vector>

/// Binds keys to command strings.
class TvaKeyMap {
public:
    struct Binding {
        int key; ///< a `Qt::Key` with modifier bits
        std::string_view command;
    };

    /// A later binding hides an earlier one of the same key or command.
    explicit TvaKeyMap(std::vector<Binding> bindings) : bindings_(std::move(bindings)) {}

    /// An empty command is that of a key which is bound to do nothing.
    std::optional<std::string_view> command_for_key(int key, Qt::KeyboardModifiers modifiers) const;
    /// Empty when no key has the command.
    QKeySequence key_for_command(std::string_view command) const;

private:
    std::vector<Binding> bindings_;
};

QStringList key_map_names();
/// Null for an unknown name.
const TvaKeyMap* key_map_by_name(const QString& name);
/// The map that the settings name; null when there is no such map.
const TvaKeyMap* configured_key_map();
