#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

class ScriptTrigger;

/// The triggers of one interface, and the queue of those that wait for its real-time thread.
/// Only the queue is locked; it never allocates.
class ScriptTriggerTable {
public:
    ScriptTriggerTable();
    ~ScriptTriggerTable();

    ScriptTrigger& add(std::unique_ptr<ScriptTrigger> trigger);
    /// The trigger added last with that address and kind, or null.
    ScriptTrigger* find(uint32_t address, uint32_t kind) const;
    /// Deletes the triggers whose kind shares a bit with the mask. Nothing may be able to queue them any more.
    void remove(uint32_t mask);
    const std::vector<std::unique_ptr<ScriptTrigger>>& all() const { return triggers_; }

    /// Appends a trigger unless it waits already; true when the queue was empty.
    bool enqueue(ScriptTrigger& trigger);
    void withdraw(const ScriptTrigger& trigger);
    /// Takes the trigger that has waited longest, or answers null.
    ScriptTrigger* take_pending();
    size_t pending_count() const;
    void clear_pending();

private:
    std::vector<std::unique_ptr<ScriptTrigger>> triggers_;
    std::unordered_map<uint64_t, ScriptTrigger*> by_kind_and_address_;

    mutable std::mutex pending_mutex_;
    std::vector<ScriptTrigger*> pending_;
};
