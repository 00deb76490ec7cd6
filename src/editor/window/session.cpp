#include "editor/window/session.h"

#include "editor/view/editor_io.h"
#include "editor/view/editor_settings.h"
#include "editor/window/document_area.h"
#include "editor/window/document_window.h"

namespace {

QString group_name(int index)
{
    return QString("document_%1").arg(index);
}

void restore_document(DocumentArea& documents, const PnxConfigGroup& group)
{
    TvaEditorIO* text =
        documents.load_file(group.read_string("filename"), true, group.read_int("tabwidth", default_tab_width));
    if (!text)
        return;
    DocumentWindow& frame = DocumentWindow::of(*text);
    if (const QRect geometry = group.read_rect("geometry"); geometry.isValid())
        frame.setGeometry(geometry);
    text->set_bookmarks(group.read_int_list("bookmarks"));
    text->set_cursor_column(group.read_int("cursor_x_pos", 1));
    text->set_cursor_line(group.read_int("cursor_y_pos", 1));
    if (group.read_bool("minimized"))
        frame.showMinimized();
}

void store_document(const TvaEditorIO& text, PnxConfigGroup& group)
{
    DocumentWindow& frame = DocumentWindow::of(text);
    group.clear();
    group.write_bool("minimized", frame.isMinimized());
    frame.showNormal();
    group.write_rect("geometry", frame.geometry());
    group.write_string("filename", text.path());
    if (const std::vector<int>& lines = text.bookmarks().lines(); !lines.empty())
        group.write_int_list("bookmarks", QList<int>(lines.begin(), lines.end()));
    group.write_int("cursor_x_pos", text.cursor_column());
    group.write_int("cursor_y_pos", text.cursor_line());
    group.write_int("tabwidth", text.tab_width());
}

} // namespace

void restore_documents(DocumentArea& documents)
{
    PnxConfigGroup& global = settings_group("global");
    const int count = std::min(global.read_int("document_count"), editor_settings().count());
    global.write_int("document_count", 0);
    for (int index = 0; index < count; ++index) {
        restore_document(documents, settings_group(group_name(index)));
        editor_settings().remove_key(group_name(index));
    }
    if (documents.active() && global.read_bool("childs_maximized"))
        DocumentWindow::of(*documents.active()).showMaximized();
}

void store_documents(DocumentArea& documents)
{
    PnxConfigGroup& global = settings_group("global");
    global.write_bool("childs_maximized", std::ranges::any_of(documents.subWindowList(), &QWidget::isMaximized));
    global.write_int("document_count", documents.texts().size());
    int index = 0;
    for (const TvaEditorIO* text : documents.texts())
        store_document(*text, settings_group(group_name(index++)));
    while (editor_settings().remove_key(group_name(index)) == 0)
        ++index;
}
