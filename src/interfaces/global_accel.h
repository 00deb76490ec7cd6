#pragma once

#include <QObject>

#include <cstdint>
#include <vector>

class ZelGlobalAccelItem;

/// Hands key presses from anywhere in the application to those who asked for the key, while a measurement runs.
/// GUI thread only.
class ZelGlobalAccel {
public:
    ZelGlobalAccel() = default;
    ZelGlobalAccel(const ZelGlobalAccel&) = delete;
    ZelGlobalAccel& operator=(const ZelGlobalAccel&) = delete;
    ~ZelGlobalAccel();

    bool is_enabled() const { return enabled_; }
    void set_enabled(bool enabled) { enabled_ = enabled; }

    /// Activates the items for exactly this key code, newest first, and then those for any key. True when there was
    /// one of the first kind. A receiver may delete items.
    bool dispatch(uint32_t code);

private:
    friend class ZelGlobalAccelItem;

    void register_item(ZelGlobalAccelItem& item) { items_.insert(items_.begin(), &item); }
    void unregister_item(ZelGlobalAccelItem& item) { std::erase(items_, &item); }
    bool activate(uint32_t wanted, uint32_t code);

    bool enabled_ = false;
    std::vector<ZelGlobalAccelItem*> items_;
};

/// The application's one dispatcher.
ZelGlobalAccel& global_accel();

/// One interest in a key code (see base/key_code.h); 0 stands for none.
class ZelGlobalAccelItem : public QObject {
    Q_OBJECT

public:
    explicit ZelGlobalAccelItem(ZelGlobalAccel* accel, uint32_t code = 0);
    ~ZelGlobalAccelItem() override;

    uint32_t key() const { return code_; }
    void set_key(uint32_t code);

signals:
    void activated(uint32_t code);

private:
    friend class ZelGlobalAccel;

    ZelGlobalAccel* accel_;
    uint32_t code_ = 0;
};
