/*
 * Checks the basic parts of the model: strings, language texts, counted references, lists with
 * their look-ups, and the log of a reader. Elements can sit in several lists and be renamed there,
 * so look-ups are compared with a plain scan or repeated after changes made through the element
 * itself. Other tests pin ownership: references count, while pointers back to a parent or cluster
 * do not and are reset when the owner goes.
 */
#include "ecudesc/model/string_table.h"
#include "support/allocations.h"
#include "support/descriptions.h"

#include <gmock/gmock.h>

#include <random>

using testing::ElementsAre;

namespace {

// The least that makes PhReader concrete, as the log test needs an object but no parsing.
struct SilentReader : PhReader {
    SilentReader() : PhReader("file") {}
    const char* name() const override { return "silent"; }
    int parse(PhWorkspace&) override { return read_ok; }
};

// The slow but obvious answer that the list's look-ups must match. key_of selects name or id, and
// last decides whether the last or the first of several equal keys wins.
const PhUnit* scanned(const PhList<PhUnit>& list, const PhString& (PhElement::*key_of)() const, const std::string& key,
                      bool last)
{
    const PhUnit* found = nullptr;
    for (const PhUnit* unit : list) {
        if ((unit->*key_of)() == key && (last || !found))
            found = unit;
    }
    return found;
}

} // namespace

TEST(PhString, KeepsUtf8AndConvertsAnythingElseFromLatin1)
{
    // Bytes that are not valid UTF-8 are converted as Latin-1. That includes a lead byte without
    // its continuation, "\303", and "\300\257", an overlong form that UTF-8 forbids.
    const std::pair<const char*, const char*> cases[] = {
        {"°C €😀", "°C €😀"}, {"\260C", "°C"}, {"caf\351", "café"}, {"\303", "Ã"}, {"\300\257", "À¯"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(PhString(bytes), text);
    // Empty and null are different states, yet c_str() is usable on both.
    EXPECT_FALSE(PhString("").is_null());
    EXPECT_TRUE(PhString(static_cast<const char*>(nullptr)).is_null());
    EXPECT_STREQ(PhString().c_str(), "");
}

TEST(PhElement, TextsFallBackToTheFirstLanguage)
{
    PhUnit unit;
    unit.set_long_name("speed");
    unit.set_long_name("Tempo", 2);
    EXPECT_EQ(unit.text(-1), "speed");
    EXPECT_EQ(unit.text(2), "Tempo");
    EXPECT_EQ(unit.text(3), "speed");
    EXPECT_EQ(unit.text(7), "");
    EXPECT_EQ(unit.text_copy(), "");

    // A text for language 12 also changes the answer for language 7, from empty to the first
    // language's text.
    unit.set_long_name("vitesse", 12);
    EXPECT_EQ(unit.text(12), "vitesse");
    EXPECT_EQ(unit.text(7), "speed");
}

TEST(PhElement, AFullLanguageTableTakesNothing)
{
    PhStringTable table;
    for (int index = 0; index < PhStringTable::capacity; ++index) {
        // Adding a known text returns its existing index and uses up no place; otherwise the table
        // would be full too early.
        ASSERT_EQ(table.add("0"), 0);
        ASSERT_EQ(table.add(std::to_string(index)), index);
    }
    EXPECT_EQ(table.add("new"), -1);
    // A full table refuses even a text it already holds, which find() still finds.
    EXPECT_EQ(table.add("7"), -1);
    EXPECT_EQ(table.find("7"), 7);
}

TEST(PhElement, AReferenceMayTakeOverWhatOnlyItsOwnElementHolds)
{
    auto conversion = ph_new<PhConversion>();
    conversion->table = ph_placeholder_by_name<PhConversion>("inner");
    // The source of this assignment lives inside the element that the target alone keeps alive.
    // The new element must be taken hold of before the old one is released, or it would be freed
    // along with it.
    conversion = conversion->table;
    EXPECT_EQ(conversion->name(), "inner");
    EXPECT_EQ(conversion->ref_count(), 1);
}

TEST(PhElement, BackPointersDoNotOutliveTheirOwners)
{
    const auto child = ph_new<PhLayer>();
    const auto channel = ph_new<PhChannel>();
    {
        // The parent and its cluster end with this scope while child and channel are still held
        // outside, so the destructors must reset the pointers that lead back.
        PhLayer parent;
        parent.add_child(child);
        parent.clusters.append_new().add_channel(channel);
        ASSERT_EQ(channel->cluster(), parent.clusters.first_element());
    }
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_EQ(channel->cluster(), nullptr);
    EXPECT_EQ(channel->ref_count(), 1);
}

TEST(PhList, IsAbsentUntilTheFirstElement)
{
    PhList<PhUnit> list;
    list.append(nullptr);
    EXPECT_FALSE(list.exists());
    EXPECT_EQ(list.at(0), nullptr);
    list.append_new();
    // Clearing removes the elements but does not make the list absent again.
    list.clear();
    EXPECT_TRUE(list.exists());
}

TEST(PhList, LookUpsAgreeWithAScanThroughAnyChanges)
{
    // The fixed seed makes a failing step repeatable, and just 60 different keys make duplicates
    // common.
    std::mt19937 random(1);
    const auto any_key = [&] { return std::to_string(random() % 60); };
    for (const bool last_name_wins : {false, true}) {
        PhList<PhUnit> list;
        // With this index the last of several equal names wins instead of the first; look-ups by
        // id keep the first in both rounds.
        if (last_name_wins)
            list.build_name_index();
        // One element to begin with, and removal only above 50, keep the count from reaching zero,
        // by which the loop divides.
        list.append_new();
        for (int step = 0; step < 3000; ++step) {
            PhUnit* some = list.at(int(random() % list.count()));
            // Renaming goes through the element and not the list, so the list must notice it. One
            // prepend in four inserts an element that is already there, so the same pointer can
            // occur twice.
            const auto action = random() % 6;
            if (action == 0)
                list.append_new().set_name(any_key());
            else if (action == 1)
                list.prepend(random() % 4 ? ph_placeholder_by_id<PhUnit>(any_key()) : PhRef(some));
            else if (action == 2)
                some->set_name(any_key());
            else if (action == 3)
                some->set_id(any_key());
            else if (list.count() > 50)
                list.remove(some);

            const std::string key = any_key();
            ASSERT_EQ(list.find(key), scanned(list, &PhElement::name, key, last_name_wins)) << step;
            ASSERT_EQ(list.find_by_id(key), scanned(list, &PhElement::id, key, false)) << step;
        }
    }
}

TEST(PhList, ASharedElementIsRenamedInTheListsThatAreLeft)
{
    const auto shared = ph_new<PhUnit>();
    std::vector<PhList<PhUnit>> lists(20);
    for (std::size_t number = 0; number < lists.size(); ++number) {
        for (int index = 0; index < 50; ++index)
            lists[number].append_new();
        lists[number].append(shared);
        if (number % 2 == 1)
            lists[number].clear();
    }
    // One list loses the element by remove() and the odd ones by clear(). The later renaming may
    // reach just the lists 2, 4 and so on up to 18.
    lists[0].remove(shared);
    shared->set_name("late");
    for (std::size_t number = 0; number < lists.size(); ++number)
        EXPECT_EQ(lists[number].find("late") == shared, number > 0 && number % 2 == 0) << number;
}

TEST(PhList, TheFirstLookUpInALongListAllocatesNothing)
{
    PhList<PhEntity> list;
    for (int index = 0; index < 1000; ++index)
        list.append_new().set_name("a name too long for a small string " + std::to_string(index));

    const std::size_t before = test_support::allocation_count();
    // The key is too long for a string's internal buffer, so converting it to a std::string would
    // be counted, as would copying the name's text or building an index now.
    const PhString name = list.find("a name too long for a small string 999")->name();
    EXPECT_EQ(test_support::allocation_count(), before);
    EXPECT_EQ(name, list.last_element()->name());
}

TEST(PhReader, LogsTextFromFilesVerbatimAndCutsItBetweenCharacters)
{
    test_support::RecordingLog log;
    SilentReader reader;
    reader.set_listener(&log);
    reader.log("name '%s'\n", "%s%n");
    // The degree sign takes two bytes, the 500th and 501st. The cut falls before it and not
    // between them, which would leave invalid UTF-8.
    reader.log("%s", (std::string(499, 'x') + "°C").c_str());
    EXPECT_THAT(log.infos, ElementsAre("name '%s%n'", std::string(499, 'x')));

    // Without a listener the text goes to standard output, hence the capture.
    reader.set_listener(nullptr);
    testing::internal::CaptureStdout();
    reader.log("no listener");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "-: no listener");
}
