/*
 * Puts a label and a key chooser side by side and carries the key between the condition's data and
 * the chooser. The data is cast without a check, so the caller must pass that of a key condition.
 */
#include "interfaces/dialogs/triggers/window_trigger_cond_key.h"

#include "widgets/select_key.h"

#include <QHBoxLayout>
#include <QLabel>

ZelWindowTriggerCondKey::ZelWindowTriggerCondKey(QWidget* parent)
    : ZelWindowTriggerCond(parent), chooser_(new ZelSelectKey(this))
{
    setObjectName("trigger_cond_key");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(new QLabel(tr("Choose trigger key:"), this));
    layout->addWidget(chooser_, 1);
}

void ZelWindowTriggerCondKey::set_cond_data(const ZelTriggerCondData& data, const ZelTriggerList&)
{
    chooser_->set_key(static_cast<const ZelTriggerCondKeyData&>(data).key);
}

void ZelWindowTriggerCondKey::get_cond_data(ZelTriggerCondData& data)
{
    static_cast<ZelTriggerCondKeyData&>(data).key = chooser_->key();
}
