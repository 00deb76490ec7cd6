#pragma once

#include <concepts>
#include <memory>
#include <string>
#include <string_view>

/// Whether the bytes are well-formed UTF-8.
bool ph_is_utf8(std::string_view bytes);

/// An immutable UTF-8 text that may be absent. Copies share the characters, so any thread may make one without
/// allocating. Bytes that are not valid UTF-8 are taken for Latin-1 and converted.
class PhString {
public:
    PhString() = default;
    PhString(const char* text); ///< absent for a null pointer
    PhString(std::string_view text) : PhString(std::string(text)) {}
    PhString(std::string text);

    /// An absent text reads as "" through all other operations.
    bool is_null() const { return !text_; }
    bool empty() const { return view().empty(); }
    std::size_t length() const { return view().size(); }
    const char* c_str() const { return text_ ? text_->c_str() : ""; }
    std::string_view view() const { return text_ ? std::string_view(*text_) : std::string_view(""); }
    std::string str() const { return std::string(view()); }
    operator std::string_view() const { return view(); }

    bool starts_with(std::string_view prefix) const { return view().starts_with(prefix); }
    PhString concat(std::string_view other) const { return str().append(other); }

    template <std::convertible_to<std::string_view> Text>
    bool operator==(const Text& other) const
    {
        return view() == std::string_view(other);
    }

private:
    std::shared_ptr<const std::string> text_;
};
