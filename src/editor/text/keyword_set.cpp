/*
 * Stores words as lookup keys, folded to lower case in a case-insensitive set, and records their
 * characters in bitmaps, so that a scanner can delimit a run cheaply before it asks contains().
 */
#include "editor/text/keyword_set.h"

#include "editor/text/characters.h"

#include <algorithm>

void KeywordSet::add(std::string_view word)
{
    if (word.empty())
        return;
    words_.insert(key_of(word));
    longest_ = std::max(longest_, word.size());
    mark(first_characters_, word.front());
    for (const char c : word)
        mark(word_characters_, c);
}

void KeywordSet::add_all(std::string_view words)
{
    while (!words.empty()) {
        const std::string_view word = words.substr(0, words.find(' '));
        add(word);
        // The last word has no blank after it, so the step is capped; doubled blanks give an empty
        // word, which add() drops.
        words.remove_prefix(std::min(word.size() + 1, words.size()));
    }
}

void KeywordSet::add_separators(std::string_view characters)
{
    for (const char c : characters)
        mark(separators_, c);
}

bool KeywordSet::contains(std::string_view word) const
{
    return word.size() <= longest_ && words_.contains(key_of(word));
}

void KeywordSet::mark(CharacterSet& set, char c) const
{
    // Without the cast a negative char would become a huge index beyond the 256 bits.
    set.set(static_cast<unsigned char>(case_insensitive_ ? to_lower_letter(c) : c));
    set.set(static_cast<unsigned char>(case_insensitive_ ? to_upper_letter(c) : c));
}

std::string KeywordSet::key_of(std::string_view word) const
{
    std::string key(word);
    if (case_insensitive_)
        std::ranges::transform(key, key.begin(), to_lower_letter);
    return key;
}
