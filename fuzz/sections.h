#pragma once

#include "config/config.h"
#include "readers.h"

#include <QString>

#include <string>

/// Makes an object of each section that `make` takes, as loading a configuration does, up to `most` of them, since
/// making one takes a while. Each must save its own section, and an object made of that must save the same again.
///
///     make(type, section)  a pointer or owner of the object, null for a section that it passes over
///     save(object)         the text of the object's configuration
template <class Make, class Save>
void require_sections_read_back(const PnxConfigGroup& sections, int most, Make make, Save save)
{
    int made = 0;
    for (const PnxConfigGroup* section = sections.first_group(); section && made < most;
         section = sections.next_group()) {
        const QString type = QString::fromUtf8(sections.current_name());
        const auto object = make(type, section);
        if (!object)
            continue;
        ++made;
        const std::string first = save(*object);
        PnxConfig reread;
        reread.parse(first);
        const PnxConfigGroup* again = reread.first_group();
        require(again && QString::fromUtf8(reread.current_name()) == type, "an object saves its own section");
        const auto copy = make(type, again);
        require(copy && save(*copy) == first, "an object reads back what it saved");
    }
}
