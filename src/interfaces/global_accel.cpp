#include "interfaces/global_accel.h"

#include "base/key_code.h"

#include <QPointer>

ZelGlobalAccel::~ZelGlobalAccel()
{
    for (ZelGlobalAccelItem* item : items_)
        item->accel_ = nullptr;
}

bool ZelGlobalAccel::dispatch(uint32_t code)
{
    if (code == 0)
        return false;
    const bool consumed = activate(code, code);
    activate(key_code::any, code);
    return consumed;
}

bool ZelGlobalAccel::activate(uint32_t wanted, uint32_t code)
{
    const std::vector<QPointer<ZelGlobalAccelItem>> items(items_.begin(), items_.end());
    bool any_activated = false;
    for (const auto& item : items) {
        if (enabled_ && item && item->key() == wanted) {
            any_activated = true;
            emit item->activated(code);
        }
    }
    return any_activated;
}

ZelGlobalAccel& global_accel()
{
    static ZelGlobalAccel accel;
    return accel;
}

ZelGlobalAccelItem::ZelGlobalAccelItem(ZelGlobalAccel* accel, uint32_t code) : accel_(accel)
{
    set_key(code);
}

ZelGlobalAccelItem::~ZelGlobalAccelItem()
{
    if (accel_)
        accel_->unregister_item(*this);
}

void ZelGlobalAccelItem::set_key(uint32_t code)
{
    code_ = code;
    if (accel_) {
        accel_->unregister_item(*this);
        accel_->register_item(*this);
    }
}
