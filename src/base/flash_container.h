#pragma once

#include <QString>

#include <cstdint>

class MemoryImage;

/// The range that a flash container announces.
struct FlashContainerInfo {
    uint32_t start_address = 0;
    uint32_t length = 0;
};

constexpr int flash_container_no_path = -1;
constexpr int flash_container_unreadable = -2;
constexpr int flash_container_damaged = -3;

/// Reads a ".FCT" file into the pages of the image; bytes that lie in no page are dropped. Image and info may be
/// null. Answers 0 or one of the codes above.
int flash_container_read(const QString& path, MemoryImage* image, FlashContainerInfo* info);
