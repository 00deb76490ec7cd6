#pragma once

#include <bitset>
#include <string>
#include <string_view>
#include <unordered_set>

/// The keywords of a language, and the characters that can make up and delimit one.
class KeywordSet {
public:
    explicit KeywordSet(bool case_insensitive = false) : case_insensitive_(case_insensitive) {}

    void add(std::string_view word);
    /// Adds each of the blank-separated words.
    void add_all(std::string_view words);
    void add_separators(std::string_view characters);

    bool contains(std::string_view word) const;
    bool can_start_word(char c) const { return first_characters_[static_cast<unsigned char>(c)]; }
    bool can_continue_word(char c) const { return word_characters_[static_cast<unsigned char>(c)]; }
    bool is_separator(char c) const { return separators_[static_cast<unsigned char>(c)]; }

private:
    using CharacterSet = std::bitset<256>;

    void mark(CharacterSet& set, char c) const;
    std::string key_of(std::string_view word) const;

    bool case_insensitive_;
    std::unordered_set<std::string> words_;
    std::size_t longest_ = 0;
    CharacterSet first_characters_;
    CharacterSet word_characters_;
    CharacterSet separators_;
};
