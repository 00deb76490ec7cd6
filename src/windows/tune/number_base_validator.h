#pragma once

#include <QValidator>

#include <optional>

/// Lets the user type an integer of up to 32 bits as "-12", "1Fh" or "101b" and, on request, a number like "2.5e3".
class ZelNumberBaseValidator : public QValidator {
public:
    using QValidator::QValidator;

    void set_real_allowed(bool allowed) { real_allowed_ = allowed; }
    State validate(QString& text, int& position) const override;

    /// The value of a finite floating-point text, or of a hexadecimal or binary one.
    static std::optional<double> read_real(const QString& text);

private:
    bool real_allowed_ = false;
};
