#pragma once

#include "editor/text/block.h"

class QString;
class TvaTextBuffer;

// A block that was copied here pastes as its own kind for as long as the system's clipboard holds that copy. These
// functions see to that themselves.

/// Without a block the system's clipboard stays as it is.
void copy_block_to_clipboard(TvaTextBuffer& buffer);

/// What a paste would insert; nothing when the clipboard holds no text.
std::optional<BlockText> clipboard_block();

/// Frees `block_clipboard` if the system's clipboard no longer holds the copy that was made of it.
void drop_outdated_block_clipboard();
