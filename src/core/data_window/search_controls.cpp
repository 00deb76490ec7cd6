/*
 * Puts a search field with two buttons into a tool bar and turns clicks into `search_requested`
 * with the current text and direction. The buttons depend on both the owner's last
 * `set_searchable` and the text, so a change of either evaluates them again.
 */
#include "core/data_window/search_controls.h"

#include "core/data_window/tool_bar.h"

#include <QLabel>
#include <QLineEdit>

namespace {
constexpr int widest_field = 160;
}

ZelSearchControls::ZelSearchControls(ZelToolBar& bar) : QObject(&bar)
{
    bar.add_widget(new QLabel(tr("Find: ")));
    text_ = bar.add_widget(
        new QLineEdit, tr("<p><h3>Search Text</h3>Allows you to search for a text string in the message list.</p>"));
    text_->setMaximumWidth(widest_field);
    down_button_ = add_button(bar, "list_search_down", tr("<p><h3>Search Down</h3>Search for text string.</p>"), false);
    up_button_ = add_button(bar, "list_search_up", tr("<p><h3>Search Up</h3>Search for text string.</p>"), true);

    // Passes the remembered flag back in, so that only the text is judged anew.
    connect(text_, &QLineEdit::textChanged, this, [this] { set_searchable(searchable_); });
    // `click` does nothing on a disabled button, so Return in an empty field starts no search.
    connect(text_, &QLineEdit::returnPressed, down_button_, &QToolButton::click);
    set_searchable(false);
}

QToolButton* ZelSearchControls::add_button(ZelToolBar& bar, const QString& icon, const QString& tip, bool upward)
{
    QToolButton* button =
        bar.add_button(icon, tip, this, [this, upward] { emit search_requested(text_->text(), upward); });
    button->setAutoRepeat(true);
    return button;
}

void ZelSearchControls::set_searchable(bool searchable)
{
    searchable_ = searchable;
    for (QToolButton* button : {down_button_, up_button_})
        button->setEnabled(searchable && !text_->text().isEmpty());
}
