#pragma once

// When the entries of the menus and the tool bar apply to a text.

#include "editor/view/editor_io.h"

namespace text_rules {

inline bool always(const TvaEditorIO&)
{
    return true;
}

inline bool writable(const TvaEditorIO& text)
{
    return !text.is_read_only();
}

inline bool savable(const TvaEditorIO& text)
{
    return text.can_save();
}

inline bool undoable(const TvaEditorIO& text)
{
    return writable(text) && text.is_modified();
}

inline bool has_block(const TvaEditorIO& text)
{
    return text.block_kind() != BlockKind::none;
}

inline bool has_writable_block(const TvaEditorIO& text)
{
    return writable(text) && has_block(text);
}

} // namespace text_rules
