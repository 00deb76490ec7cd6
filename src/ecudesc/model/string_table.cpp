#include "ecudesc/model/string_table.h"

#include <algorithm>

int PhStringTable::find(std::string_view text) const
{
    const auto found = std::ranges::find(entries_, text, &PhString::view);
    return found == entries_.end() ? -1 : int(found - entries_.begin());
}

int PhStringTable::add(const PhString& text)
{
    if (count() == capacity)
        return -1;
    if (const int index = find(text); index >= 0)
        return index;
    entries_.push_back(text);
    return count() - 1;
}
