#pragma once

#include "interfaces/dialogs/triggers/trigger_draft.h"

#include <QDialog>

class QTabWidget;
class ZelWindowTriggerCondList;
class ZelWindowTriggerList;

/// Edits the triggers and their conditions while no measurement runs. Only OK changes them.
class ZelDialogTriggerSettings : public QDialog {
    Q_OBJECT

public:
    explicit ZelDialogTriggerSettings(ZelTriggerCondList& conditions, QWidget* parent = nullptr);
    ~ZelDialogTriggerSettings() override;

    /// Stays open while a trigger's name is empty or not unique.
    void accept() override;

private:
    TriggerDraft draft_;
    QTabWidget* pages_;
    ZelWindowTriggerList* trigger_page_;
    ZelWindowTriggerCondList* condition_page_;
};
