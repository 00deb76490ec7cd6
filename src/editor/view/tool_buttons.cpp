/*
 * Describes the shared tool buttons as constant records and turns them into actions on a tool bar.
 * A record joins the icon and untranslated texts with a test on the editor that tells whether the
 * button applies. Nothing here calls those tests or runs the commands; that is left to the user of
 * the records. The language box is filled once and later follows the current editor through
 * update_file_type_box().
 */
#include "editor/view/tool_buttons.h"

#include "editor/view/editor_io.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QToolBar>

#include <algorithm>

namespace {

// The records are set up before a translator can be installed, so they keep the source texts, and
// the lookup waits until a button or label is made.
QString translated(const char* text)
{
    return QCoreApplication::translate("ToolButton", text);
}

bool has_file_name(const TvaEditorIO& editor)
{
    return !editor.path().isEmpty();
}

// The list of marks is a template argument, not a function argument, so that each instance is a
// plain function that fits ToolButton::is_enabled.
template <const LineMarks& (TvaEditorIO::*marks)() const>
bool has_mark_above(const TvaEditorIO& editor)
{
    return (editor.*marks)().previous_before(editor.cursor_line()) > 0;
}

template <const LineMarks& (TvaEditorIO::*marks)() const>
bool has_mark_below(const TvaEditorIO& editor)
{
    return (editor.*marks)().next_after(editor.cursor_line()) > 0;
}

} // namespace

namespace tool_buttons {

const ToolButton load{"tva_load", "Load", "Load new text file", nullptr, [](const TvaEditorIO&) { return true; }};
const ToolButton mark_block{"tva_mark_block", "Mark Block", "Mark Block edge", "block-mark()", has_file_name};
const ToolButton mark_line{"tva_mark_line", "Mark Line", "Mark Block Line", "block-mark-line()", has_file_name};
const ToolButton unmark_block{"tva_unmark_block", "Unmark Block", "Unark block", "block-unmark()",
                              [](const TvaEditorIO& editor) { return editor.block_kind() != BlockKind::none; }};
const ToolButton previous_bookmark{"tva_previous_bookmark", "Previous Bookmark", "Move to previous Bookmark",
                                   "bookmark-prev()", has_mark_above<&TvaEditorIO::bookmarks>};
const ToolButton next_bookmark{"tva_next_bookmark", "Next Bookmark", "Move to next Bookmark", "bookmark-next()",
                               has_mark_below<&TvaEditorIO::bookmarks>};
const ToolButton toggle_bookmark{"tva_toggle_bookmark", "Set/Clear Bookmark", "Set/Clear Bookmark", "bookmark-toggle()",
                                 has_file_name};
const ToolButton previous_diffmark{"tva_previous_diffmark", "Previous Diffmark", "Move to previous Diffmark",
                                   "diffmark-prev()", has_mark_above<&TvaEditorIO::diff_anchors>};
const ToolButton next_diffmark{"tva_next_diffmark", "Next Diffmark", "Move to next Diffmark", "diffmark-next()",
                               has_mark_below<&TvaEditorIO::diff_anchors>};

} // namespace tool_buttons

QAction* ToolButton::add_to(QToolBar& bar) const
{
    QAction* action = bar.addAction(QIcon(QString(":/icons/%1.svg").arg(icon)), translated(text));
    action->setStatusTip(translated(status_text));
    return action;
}

void add_field_label(QToolBar& bar, const QString& text)
{
    constexpr int label_margin = 4;
    auto* label = new QLabel(text, &bar);
    label->setMargin(label_margin);
    bar.addWidget(label);
}

QComboBox* add_file_type_box(QToolBar& bar)
{
    add_field_label(bar, translated("Type:"));
    auto* box = new QComboBox(&bar);
    box->setObjectName("file_type");
    box->addItems(syntax_names());
    // Keeps the keyboard focus in the text when the box is clicked.
    box->setFocusPolicy(Qt::NoFocus);
    bar.addWidget(box);
    return box;
}

void update_file_type_box(QComboBox& box, const TvaEditorIO* editor)
{
    box.setEnabled(editor && has_file_name(*editor));
    // findText() gives -1 for a name that is not in the box; the first entry is shown then, as it
    // is without an editor. A changed index emits currentIndexChanged, just as a user's choice
    // does, whereas activated is emitted only for the user.
    box.setCurrentIndex(editor ? std::max(box.findText(editor->language_name()), 0) : 0);
}
