/*
 * Shortens a text from the left until prefix and text fit the label, so that the end of a long
 * path stays readable. A new text is fitted at once, a new width only when it matters. The full
 * text is kept, so a wider label can show more of it again.
 */
#include "core/main_window/prefix_label.h"

#include <QTextDocumentFragment>

namespace {

constexpr int hinted_width = 10;
// With fewer characters than this left, nothing is shown after the prefix.
constexpr int shortest_tail = 5;
/// Smaller changes of the width leave a text that fits as it is, so that it does not flicker while the user drags.
constexpr int refit_distance = 11;

} // namespace

ZelPrefixLabel::ZelPrefixLabel(QString prefix, QWidget* parent) : QLabel(parent), prefix_(std::move(prefix))
{
    setTextFormat(Qt::RichText);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    fit_text();
}

void ZelPrefixLabel::set_text(const QString& text)
{
    if (text == full_text_)
        return;
    full_text_ = text;
    fit_text();
}

QSize ZelPrefixLabel::sizeHint() const
{
    // A small fixed width keeps a long text from widening the window.
    return {hinted_width, QLabel::sizeHint().height()};
}

void ZelPrefixLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    // The first resize always fits, as `fitted_width_` is then -1. After a fit at 300, a width of
    // 310 keeps the text if it still fits, and 311 fits it anew.
    if (fitted_width_ >= 0 && std::abs(width() - fitted_width_) < refit_distance &&
        width_needed(shown_text_) <= width())
        return;
    fitted_width_ = width();
    fit_text();
}

void ZelPrefixLabel::fit_text()
{
    shown_text_ = full_text_;
    // A text of 20 characters is tried whole, then as dots with its last 19, and so on down to 5.
    // After that it becomes empty, which ends the loop.
    for (int kept = full_text_.size() - 1; !shown_text_.isEmpty() && width_needed(shown_text_) > width(); --kept)
        shown_text_ = kept >= shortest_tail ? "..." + full_text_.right(kept) : QString();
    // The text is plain, so it is escaped before it goes between the tags.
    setText(prefix_ + " <b>" + shown_text_.toHtmlEscaped() + "</b>");
}

int ZelPrefixLabel::width_needed(const QString& text) const
{
    QFont bold = font();
    bold.setBold(true);
    // The prefix may hold markup, whose tags must not count towards the width.
    const QString plain_prefix = QTextDocumentFragment::fromHtml(prefix_).toPlainText();
    return fontMetrics().horizontalAdvance(plain_prefix + ' ') + QFontMetrics(bold).horizontalAdvance(text);
}
