#include "diag/windows/diag_value_item.h"

#include "base/memory_image.h"
#include "diag/diag_signal.h"
#include "diag/windows/diag_icons.h"

#include <array>

void DiagValueConsumer::process_value(const ZelSignalValue& value)
{
    const std::lock_guard lock(mutex_);
    last_value_ = value;
    changed_ = true;
}

std::optional<ZelSignalValue> DiagValueConsumer::take_changed()
{
    const std::lock_guard lock(mutex_);
    if (!changed_)
        return std::nullopt;
    changed_ = false;
    return last_value_;
}

const PhCoding* diag_storage_coding(const PhEntity& entity)
{
    if (entity.record_layout && entity.record_layout->coding)
        return entity.record_layout->coding.get();
    return entity.coding.get();
}

int diag_byte_size(const PhCoding* coding)
{
    return coding ? (std::max(coding->bit_length, 0) + 7) / 8 : 0;
}

QString diag_raw_text(std::span<const uint8_t> bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    QString text;
    text.reserve(int(bytes.size()) * 3 + int(bytes.size()) / 16);
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        text += QLatin1Char(digits[bytes[at] >> 4]);
        text += QLatin1Char(digits[bytes[at] & 0xf]);
        text += QLatin1Char(' ');
        if (at % 16 == 15 && at + 1 < bytes.size())
            text += QLatin1Char('\n');
    }
    return text;
}

namespace {

const PhEntity* entity_of(const ZelSignal& signal)
{
    const auto* diag_signal = dynamic_cast<const DiagSignal*>(&signal);
    return diag_signal ? diag_signal->entity() : nullptr;
}

QString value_text(const ZelSignal& signal, const ZelSignalValue& value)
{
    switch (signal.value_type()) {
    case ZelSignalType::integer: {
        const int32_t number = value.to_int();
        if (signal.has_flag(ZelSignal::has_value_texts)) {
            if (QString text = signal.value_text(number); !text.isEmpty())
                return text;
        }
        return QString::number(number);
    }
    case ZelSignalType::real: return QString::number(value.to_double(), 'g', 6);
    case ZelSignalType::none: break;
    }
    return {};
}

} // namespace

DiagValueItem::DiagValueItem(ZelSignal& signal)
    : signal_(signal), consumer_(std::make_shared<DiagValueConsumer>(&signal))
{
    signal_.add_use();
    setTextAlignment(name, Qt::AlignLeft | Qt::AlignTop);
    setTextAlignment(address, Qt::AlignRight | Qt::AlignTop);
    setTextAlignment(size, Qt::AlignRight | Qt::AlignTop);
    for (const int column : {comment, value, raw_data})
        setTextAlignment(column, Qt::AlignLeft | Qt::AlignTop);
    setText(name, signal.name());
}

DiagValueItem::~DiagValueItem()
{
    signal_.remove_use();
}

void DiagValueItem::show_signal()
{
    setText(name, signal_.name());
    const PhEntity* entity = entity_of(signal_);
    const int bytes = entity ? diag_byte_size(diag_storage_coding(*entity)) : 0;
    setText(size, QString::number(bytes) + QStringLiteral(" Byte    "));
    setIcon(name, valid_ ? diag_icon(DiagIcon::value) : diag_icon(DiagIcon::invalid));
}

void DiagValueItem::refresh(const MemoryImage& image, bool with_value)
{
    const auto visit_children = [&] {
        for (int row = 0; row < childCount(); ++row) {
            if (auto* item = dynamic_cast<DiagValueItem*>(child(row)))
                item->refresh(image, with_value);
        }
    };
    const PhEntity* entity = entity_of(signal_);
    const PhCoding* coding = entity ? diag_storage_coding(*entity) : nullptr;
    if (!coding || !entity->address) {
        if (!with_value)
            visit_children();
        return;
    }
    const auto start = uint32_t(entity->address->to_int());
    std::array<uint8_t, max_raw_bytes> buffer{};
    const auto count = std::size_t(std::min(diag_byte_size(coding), max_raw_bytes));
    const std::span bytes(buffer.data(), count);
    setText(raw_data, image.read(start, bytes) < 0 ? QStringLiteral("---") : diag_raw_text(bytes));
    setText(address, QString::number(start, 16) + QLatin1Char('H'));
    if (with_value) {
        const auto fresh = consumer_->take_changed();
        if (!fresh)
            return;
        setText(value, value_text(signal_, *fresh) + QStringLiteral(" #"));
    }
    visit_children();
}

void DiagValueItem::revalidate()
{
    valid_ = signal_.is_defined();
    qDeleteAll(takeChildren());
    setIcon(name, valid_ ? QIcon() : diag_icon(DiagIcon::invalid));
}
