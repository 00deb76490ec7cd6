/*
 * Numbers a keyword list in its order and looks words up by text, or codes back to text for
 * messages.
 */
#include "ecudesc/a2l/keyword_table.h"

A2lKeywordTable::A2lKeywordTable(std::span<const A2lKeyword> keywords) : keywords_(keywords)
{
    int code = 0;
    for (const A2lKeyword& keyword : keywords) {
        code = keyword.code_after(code);
        // The first of two equal words keeps its code, as in a2l_keyword_code. The keys only view
        // the list's texts.
        codes_.emplace(keyword.text, code);
    }
}

int A2lKeywordTable::find(std::string_view text) const
{
    const auto found = codes_.find(text);
    return found == codes_.end() ? 0 : found->second;
}

std::string A2lKeywordTable::text_of(int code) const
{
    for (const A2lKeyword& keyword : keywords_) {
        if (find(keyword.text) == code)
            return std::string(keyword.text);
    }
    return "token=" + std::to_string(code);
}
