#pragma once

// An acceptance filter as a bit pattern like "10x xxxx xx01": from the highest bit down, the value that a bit of the
// identifier must have, or 'x' where it does not matter.

#include <QLineEdit>
#include <QValidator>

#include <cstdint>

struct IdPattern {
    uint32_t code = 0;
    uint32_t mask = 0;
};

QString format_filter_mask_text(IdPattern pattern, bool extended);
IdPattern parse_filter_mask_text(const QString& text, bool extended);

/// Keeps a text in a fixed shape: what is typed replaces the characters at the cursor.
class ZelOverwriteValidator final : public QValidator {
public:
    /// A text has the length and the blanks of `shape`, and one of the `digits` in every other place.
    ZelOverwriteValidator(QObject* parent, QString shape, QString digits);

    State validate(QString& text, int& position) const override;

private:
    QString shape_;
    QString digits_;
};

/// A line edit for such a text. Its cursor steps over the blanks between groups, Backspace only moves the cursor, and
/// cutting only copies.
class ZelIdPatternEdit : public QLineEdit {
public:
    explicit ZelIdPatternEdit(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void step_over_blank(int old_position, int position);
};
