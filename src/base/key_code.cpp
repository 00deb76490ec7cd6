#include "base/key_code.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace key_code {

std::span<const Named> keys()
{
    static const std::vector<Named> table = [] {
        std::vector<Named> keys{{"SPACE", ' '}, {"RETURN", return_key}};
        for (const QChar c : QString("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"))
            keys.push_back({c, c.unicode()});
        for (uint32_t number = 1; number <= 12; ++number)
            keys.push_back({QString("F%1").arg(number), f1 + number - 1});
        return keys;
    }();
    return table;
}

std::span<const Named> modifiers()
{
    static const Named table[] = {{"CTRL", ctrl}, {"SHIFT", shift}, {"ALT", alt}};
    return table;
}

uint32_t from_qt(int key, Qt::KeyboardModifiers modifiers)
{
    constexpr int special_key_count = 0x100;
    const bool special = key >= Qt::Key_Escape && key < Qt::Key_Escape + special_key_count;
    if (!special && (key <= 0 || uint32_t(key) > key_mask))
        return 0;
    return (special ? escape + uint32_t(key - Qt::Key_Escape) : uint32_t(key)) |
           (modifiers.testFlag(Qt::ShiftModifier) ? shift : 0) | (modifiers.testFlag(Qt::ControlModifier) ? ctrl : 0) |
           (modifiers.testFlag(Qt::AltModifier) ? alt : 0);
}

} // namespace key_code

using key_code::Named;

QString key_code_to_text(uint32_t code)
{
    const auto keys = key_code::keys();
    const auto key = std::ranges::find(keys, code & key_code::key_mask, &Named::code);
    if (key == keys.end())
        return {};
    QString prefix;
    for (const Named& modifier : key_code::modifiers()) {
        if (code & modifier.code)
            prefix += modifier.name + '+';
    }
    return prefix + key->name;
}

uint32_t key_text_to_code(const QString& text)
{
    QString rest = text;
    uint32_t modifier_code = 0;
    for (const Named& modifier : key_code::modifiers()) {
        const QString lower = modifier.name.toLower();
        const QStringList spellings{modifier.name, modifier.name.front() + lower.mid(1), lower};
        if (spellings.contains(text.left(lower.size()))) {
            modifier_code = modifier.code;
            rest = text.mid(lower.size());
        }
    }
    if (rest.startsWith('+') || rest.startsWith('-') || rest.startsWith(' '))
        rest.remove(0, 1);

    const auto keys = key_code::keys();
    const auto key = std::ranges::find(keys, rest, &Named::name);
    return key == keys.end() ? 0 : key->code + modifier_code;
}
