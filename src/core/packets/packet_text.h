#pragma once

#include <QString>

#include <cstdint>

class ZelPacket;

// The cells of a packet's line, for painting, searching and the clipboard alike. Widths count characters. A number
// that is too wide for its field keeps its low-order digits.

enum class ByteMode { hexadecimal, decimal };

/// Empty for a packet without counter.
QString counter_cell(const ZelPacket& packet, int width);
/// The packet's time less `origin_ms`, in seconds; empty for a packet without time.
QString time_cell(const ZelPacket& packet, uint32_t origin_ms, int width);
QString value_cell(const ZelPacket& packet, int column, int width, ByteMode byte_mode);
