#pragma once

#include <QObject>

class ScriptHost;
class ZelScriptRuntime;
class ZelTrigger;

/// Declares `triggerSet`, `triggerReset` and a variable for each named trigger. Fails when a trigger's name cannot be
/// that of a variable.
int add_trigger_variables(ZelScriptRuntime& runtime);

/// Makes a script forget a named trigger that is being deleted, and has it compiled again before the next start.
class TriggerRemoveHandler final : public QObject {
public:
    explicit TriggerRemoveHandler(ScriptHost& host);

private:
    void trigger_removed(ZelTrigger* trigger);

    ScriptHost& host_;
};
