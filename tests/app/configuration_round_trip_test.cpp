#include "analyser_window_test.h"
#include "config/config.h"
#include "core/data_window/data_window_type.h"
#include "interfaces/signal_if_type.h"
#include "support/example.h"

#include <QCoreApplication>

#include <map>
#include <set>

namespace {

/// The main window with everything that the program registers, and the example's files in its folder, which the
/// sections below name.
class ConfigurationRoundTrip : public AnalyserWindowTest {
protected:
    ConfigurationRoundTrip() { test_support::copy_example(directory); }

    QByteArray save()
    {
        QCoreApplication::processEvents();
        EXPECT_TRUE(main.save_configuration());
        return directory.read("test.zel");
    }
};

std::unique_ptr<PnxConfig> parsed(const QByteArray& text)
{
    auto config = std::make_unique<PnxConfig>();
    config->parse(text.toStdString());
    return config;
}

const PnxConfigValue* nth_entry(const PnxConfigGroup& group, const std::string& name, int occurrence)
{
    for (const PnxConfigEntry& entry : group.entries()) {
        if (entry.name == name && occurrence-- == 0)
            return &entry.value;
    }
    return nullptr;
}

/// What the saved group dropped or changed of the stored one, as "path: stored -> saved". Keys that only the saved
/// group has are defaults, and fine; list elements compare by their place.
void collect_changes(const PnxConfigGroup& stored, const PnxConfigGroup& saved, const std::string& path,
                     std::vector<std::string>& changes)
{
    std::map<std::string, int> seen;
    for (const PnxConfigEntry& entry : stored.entries()) {
        const int occurrence = seen[entry.name]++;
        const std::string where = path + "/" + (entry.name.empty() ? "#" + std::to_string(occurrence) : entry.name);
        const PnxConfigValue* kept = nth_entry(saved, entry.name, occurrence);
        if (!kept) {
            changes.push_back(where + " dropped");
        } else if (const PnxConfigGroup* list = entry.value.to_group()) {
            if (const PnxConfigGroup* saved_list = kept->to_group())
                collect_changes(*list, *saved_list, where, changes);
            else
                changes.push_back(where + " is no longer a list");
        } else if (entry.value.to_bytes() != kept->to_bytes()) {
            changes.push_back(where + ": " + entry.value.to_bytes() + " -> " + kept->to_bytes());
        }
    }
}

/// What the saved group holds and the stored one lacks, as "path": a key that this file does not carry would go unread
/// without failing the comparison above. A list may grow by whole elements, such as the rows of a fixed unit table.
void collect_unstored(const PnxConfigGroup& saved, const PnxConfigGroup& stored, const std::string& path,
                      std::vector<std::string>& unstored)
{
    std::map<std::string, int> seen;
    for (const PnxConfigEntry& entry : saved.entries()) {
        const int occurrence = seen[entry.name]++;
        const PnxConfigValue* kept = nth_entry(stored, entry.name, occurrence);
        if (!kept) {
            if (!entry.name.empty())
                unstored.push_back(path + "/" + entry.name);
        } else if (const PnxConfigGroup* list = entry.value.to_group()) {
            if (const PnxConfigGroup* stored_list = kept->to_group()) {
                const std::string name = entry.name.empty() ? "#" + std::to_string(occurrence) : entry.name;
                collect_unstored(*list, *stored_list, path + "/" + name, unstored);
            }
        }
    }
}

TEST_F(ConfigurationRoundTrip, EveryInterfaceAndWindowTypeKeepsEverySectionAndKey)
{
    const QByteArray stored = test_support::read_file(ZEL_TEST_DATA_DIR + "/every_type.zel");
    const auto sections = parsed(stored);

    // A type that the program offers and this configuration lacks fails here, until it has its section.
    std::set<QString> registered;
    for (const ZelSignalIfType& type : ZelSignalIfRegistry::global().types())
        registered.insert(type.name);
    for (const DataWindowType& type : DataWindowType::types())
        registered.insert(type.name);
    std::set<QString> present;
    for (const PnxConfigEntry& entry : sections->entries()) {
        if (entry.name != "defaults")
            present.insert(QString::fromStdString(entry.name));
    }
    EXPECT_EQ(present, registered);

    load(stored + "[Unheard]\nkey=1\n");
    EXPECT_TRUE(messages.logged("Section 'Unheard' belongs to no interface or window of this program"));
    for (const QString& name : registered)
        EXPECT_FALSE(messages.logged("Section '" + name + "' belongs to no")) << name.toStdString();
    const QByteArray first = save();
    const auto saved = parsed(first);

    std::map<std::string, int> seen;
    for (const PnxConfigEntry& section : sections->entries()) {
        SCOPED_TRACE(section.name);
        const PnxConfigValue* kept = nth_entry(*saved, section.name, seen[section.name]++);
        ASSERT_TRUE(kept && kept->to_group()) << "section dropped";
        std::vector<std::string> changes;
        collect_changes(*section.value.to_group(), *kept->to_group(), section.name, changes);
        EXPECT_THAT(changes, testing::IsEmpty());
        std::vector<std::string> unstored;
        collect_unstored(*kept->to_group(), *section.value.to_group(), section.name, unstored);
        EXPECT_THAT(unstored, testing::IsEmpty()) << "keys that the program writes and every_type.zel lacks";
    }
    EXPECT_FALSE(first.contains("Unheard"));

    main.reopen_config(0);
    EXPECT_EQ(save().toStdString(), first.toStdString());
}

} // namespace
