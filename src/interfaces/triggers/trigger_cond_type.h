#pragma once

#include "interfaces/triggers/trigger_cond_data.h"

#include <functional>
#include <span>

class QWidget;
class ZelWindowTriggerCond;

/// One kind of trigger condition in the registry.
struct ZelTriggerCondType {
    int type;
    const char* untranslated_title;
    QString class_name; ///< also the help page of its editor
    std::function<std::unique_ptr<ZelTriggerCondData>()> create_data;
    /// Filled in by the dialog library. The editor belongs to its parent.
    std::function<ZelWindowTriggerCond*(QWidget* parent)> create_editor;

    QString title() const;

    /// In the order they are offered.
    static std::span<ZelTriggerCondType> all();
    /// Null for a number that no kind has.
    static ZelTriggerCondType* find(int type);
};

/// Registers "On CAN Message", "On Key", "On Signal" and "On Timer", anew if they are there already.
void register_trigger_condition_types();
