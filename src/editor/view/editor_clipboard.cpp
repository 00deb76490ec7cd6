/*
 * Keeps a copied block in two forms, the block itself in block_clipboard and its plain text on the
 * system's clipboard, and tells by a guarded pointer to the second whether the first is still
 * current.
 */
#include "editor/view/editor_clipboard.h"

#include "base/utf8.h"
#include "editor/text/text_buffer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

namespace {

/// The clipboard owns this data and deletes it when something else is copied.
QPointer<QMimeData>& own_copy()
{
    static QPointer<QMimeData> data;
    return data;
}

} // namespace

void copy_block_to_clipboard(TvaTextBuffer& buffer)
{
    auto block = buffer.extract_block();
    if (block) {
        own_copy() = new QMimeData;
        own_copy()->setText(from_latin1(buffer.block_plain_text()));
        QGuiApplication::clipboard()->setMimeData(own_copy());
    }
    // With no block marked this empties block_clipboard although own_copy may still be set; a
    // paste then falls back to the system's plain text.
    block_clipboard() = std::move(block);
}

std::optional<BlockText> clipboard_block()
{
    drop_outdated_block_clipboard();
    if (block_clipboard())
        return block_clipboard();
    const QByteArray text = QGuiApplication::clipboard()->text().toLatin1();
    return text.isEmpty() ? std::nullopt : std::optional(BlockText::from_plain_text(as_view(text)));
}

void drop_outdated_block_clipboard()
{
    if (!own_copy())
        block_clipboard().reset();
}
