#pragma once

#include <QDialog>

class ZelTriggerCondData;
class ZelTriggerList;
class ZelWindowTriggerCond;
struct ZelTriggerCondType;

/// The frame around the editor of one condition.
class ZelDialogTriggerCondSettings : public QDialog {
    Q_OBJECT

public:
    /// Lets the user edit the data, which changes only on OK.
    static void edit(QWidget* parent, ZelTriggerCondData& data, const ZelTriggerList& triggers);

private:
    ZelDialogTriggerCondSettings(QWidget* parent, const ZelTriggerCondType& kind);

    ZelWindowTriggerCond* editor_;
};
