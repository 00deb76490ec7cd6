#pragma once

// Key codes as configuration files and scripts hold them: a key in the low 16 bits, plus modifier bits. Printable
// keys have their upper-case character; the others count from 0x1000 (Escape), with Return 0x1004 and F1 0x1030.

#include <QString>

#include <cstdint>
#include <span>

namespace key_code {

constexpr uint32_t key_mask = 0xffff;
constexpr uint32_t shift = 0x200000;
constexpr uint32_t ctrl = 0x400000;
constexpr uint32_t alt = 0x800000;
constexpr uint32_t any = 0xff0000;

constexpr uint32_t escape = 0x1000;
constexpr uint32_t return_key = 0x1004;
constexpr uint32_t f1 = 0x1030;

struct Named {
    QString name;
    uint32_t code;
};

/// The keys that users can choose, in the order they are offered.
std::span<const Named> keys();

/// "CTRL", "SHIFT" and "ALT", in the order they are offered.
std::span<const Named> modifiers();

/// The code of a key event; 0 for a key that has none.
uint32_t from_qt(int key, Qt::KeyboardModifiers modifiers = {});

} // namespace key_code

/// "SHIFT+F1"; empty for a key that users cannot choose.
QString key_code_to_text(uint32_t code);

/// Reads "CTRL+A", "Ctrl-A", "ctrl A" or "SHIFTF5"; 0 when the text names no key.
uint32_t key_text_to_code(const QString& text);
