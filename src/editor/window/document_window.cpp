/*
 * Frames one text and reports its closing in two steps: about_to_close() before the base class
 * decides, closed() only once the event is accepted.
 */
#include "editor/window/document_window.h"

#include "editor/view/editor_io.h"

#include <QCloseEvent>
#include <QMenu>

DocumentWindow::DocumentWindow() : text_(new TvaEditorIO(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QIcon(":/icons/editor_document.svg"));
    setWidget(text_);
    // Ctrl+W and Ctrl+F4 belong to the key map and the File menu.
    for (QAction* action : systemMenu()->actions())
        action->setShortcuts(QList<QKeySequence>());
}

DocumentWindow& DocumentWindow::of(const TvaEditorIO& text)
{
    // The cast is unchecked. It holds for a text that setWidget() put into its frame, not for one
    // with another parent.
    return *static_cast<DocumentWindow*>(text.parentWidget());
}

void DocumentWindow::closeEvent(QCloseEvent* event)
{
    emit about_to_close();
    QMdiSubWindow::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}
