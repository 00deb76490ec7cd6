#pragma once

#include <QString>

#include <memory>
#include <string>
#include <variant>

class PnxConfigGroup;

/// One value of a configuration. Every kind converts to every other.
class PnxConfigValue {
public:
    enum class Kind { none, text, integer, boolean, real, group };
    /// How a double is written to a file: with six digits, or with as many as give it back unchanged.
    enum class Digits { six, exact };

    PnxConfigValue();
    explicit PnxConfigValue(const char* text);
    explicit PnxConfigValue(std::string text);
    explicit PnxConfigValue(int value);
    explicit PnxConfigValue(bool value);
    explicit PnxConfigValue(double value, Digits digits = Digits::six);
    explicit PnxConfigValue(std::unique_ptr<PnxConfigGroup> group);
    PnxConfigValue(PnxConfigValue&&) noexcept;
    PnxConfigValue& operator=(PnxConfigValue&&) noexcept;
    ~PnxConfigValue();

    Kind kind() const { return Kind(payload_.index()); }
    Digits digits() const { return digits_; }

    /// The bytes of a text, or a number or boolean as it is written.
    std::string to_bytes() const;
    /// These two read a text as Latin-1 and as UTF-8. A group and no value give a null string.
    QString to_string() const;
    QString to_string_utf8() const;
    int to_int() const;
    double to_double() const;
    bool to_bool() const;
    /// Null for any other kind.
    PnxConfigGroup* to_group() const;

private:
    std::variant<std::monostate, std::string, int, bool, double, std::unique_ptr<PnxConfigGroup>> payload_;
    Digits digits_ = Digits::six;
};
