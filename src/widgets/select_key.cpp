#include "widgets/select_key.h"

#include "base/key_code.h"

#include <QBoxLayout>
#include <QComboBox>

namespace {
constexpr int smallest_box_width = 10;
}

ZelSelectKey::ZelSelectKey(QWidget* parent, uint32_t code)
    : QWidget(parent), modifier_box_(new QComboBox(this)), key_box_(new QComboBox(this))
{
    modifier_box_->setObjectName("modifier");
    modifier_box_->addItem(QString(), 0u);
    for (const auto& modifier : key_code::modifiers())
        modifier_box_->addItem(modifier.name, modifier.code);
    key_box_->setObjectName("key");
    for (const auto& named : key_code::keys())
        key_box_->addItem(named.name, named.code);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins({});
    layout->setSpacing(0);
    for (QComboBox* box : {modifier_box_, key_box_}) {
        box->setMinimumWidth(smallest_box_width);
        layout->addWidget(box);
        connect(box, qOverload<int>(&QComboBox::activated), this, [this] { emit key_changed(key()); });
    }
    setFocusPolicy(Qt::WheelFocus);
    setAutoFillBackground(true); // it also serves as the editor of a table cell
    set_key(code);
}

void ZelSelectKey::set_key(uint32_t code)
{
    modifier_box_->setCurrentIndex(std::max(modifier_box_->findData(code & ~key_code::key_mask), 0));
    if (const int index = key_box_->findData(code & key_code::key_mask); index >= 0)
        key_box_->setCurrentIndex(index);
}

uint32_t ZelSelectKey::key() const
{
    return modifier_box_->currentData().toUInt() | key_box_->currentData().toUInt();
}

QString ZelSelectKey::key_text() const
{
    return key_code_to_text(key());
}
