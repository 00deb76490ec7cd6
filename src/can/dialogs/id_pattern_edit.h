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

/// Accepts whole patterns only. What is typed replaces the characters at the cursor.
class ZelIdPatternValidator final : public QValidator {
public:
    ZelIdPatternValidator(QObject* parent, bool extended) : QValidator(parent), extended_(extended) {}

    State validate(QString& text, int& position) const override;

private:
    bool extended_;
};

/// A line edit whose cursor steps over the blanks between groups.
class ZelIdPatternEdit : public QLineEdit {
public:
    explicit ZelIdPatternEdit(QWidget* parent = nullptr);

private:
    void step_over_blank(int old_position, int position);
};
