/*
 * Turns relation numbers into symbols and translated texts through one table, and gives empty
 * strings for numbers outside it.
 */
#include "interfaces/triggers/relation.h"

#include <QCoreApplication>

#include <array>

namespace {

struct RelationName {
    const char* symbol;
    const char* text;
};

// Indexed by the number of the Relation, so the order must follow the enumeration: number 4 is
// greater_equal and finds ">=". The macro only marks a text for translation; relation_text looks
// it up at run time.
constexpr std::array<RelationName, 6> names{{
    {"==", QT_TRANSLATE_NOOP("Relation", "equal (==)")},
    {"!=", QT_TRANSLATE_NOOP("Relation", "not equal (!=)")},
    {">", QT_TRANSLATE_NOOP("Relation", "greater than (>)")},
    {"<", QT_TRANSLATE_NOOP("Relation", "less than (<)")},
    {">=", QT_TRANSLATE_NOOP("Relation", "greater or equal (>=)")},
    {"<=", QT_TRANSLATE_NOOP("Relation", "less or equal (<=)")},
}};

RelationName name_of(Relation relation)
{
    // A negative number wraps to a huge one in the cast, so this one comparison catches both ends.
    return std::size_t(relation) < names.size() ? names[std::size_t(relation)] : RelationName{"", ""};
}

} // namespace

QString relation_symbol(Relation relation)
{
    return name_of(relation).symbol;
}

QString relation_text(Relation relation)
{
    return QCoreApplication::translate("Relation", name_of(relation).text);
}

QStringList relation_texts()
{
    QStringList texts;
    for (std::size_t number = 0; number < names.size(); ++number)
        texts.append(relation_text(Relation(number)));
    return texts;
}
