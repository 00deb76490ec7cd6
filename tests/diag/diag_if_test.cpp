/*
 * Tests the diagnostics interface without a bus: how it stores and restores its settings, binds
 * measured entities to the chosen module, and reacts to altered description, symbol and script
 * files. The fixture copies descriptions into a temporary folder with load() and replaces the
 * selection with measure(); binding joins the two and shows in the signal list. The fake host
 * collects log lines and questions and supplies the answer to the reload question, so most checks
 * read either the signal list or the host.
 */
#include "base/timer_wheel.h"
#include "config/config.h"
#include "diag/diag_if.h"
#include "diag/diag_signal.h"
#include "interfaces/notification.h"
#include "interfaces/scripting/script_host.h"
#include "interfaces/signal_list.h"
#include "interfaces/signal_registration.h"
#include "support/fake_host.h"
#include "support/fake_interface.h"
#include "support/files.h"
#include "support/logged_lines.h"

#include <QDateTime>
#include <QFile>
#include <QSignalSpy>

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

QByteArray fixture(const QString& name)
{
    return test_support::read_file(ZEL_TEST_DATA_DIR + "/" + name);
}

// Leaves the raster name and the rate null unless they are given, so that a test can see what the
// interface fills in: a reference with neither ends up polled at rate 1000.
PhRef<PhEntityRef> reference(const char* name, const char* raster = nullptr, std::optional<int> rate = {})
{
    auto reference = ph_new<PhEntityRef>();
    reference->set_name(name);
    if (raster)
        reference->raster_name = ph_string(raster);
    if (rate)
        reference->rate = ph_int(*rate);
    return reference;
}

/// Makes the file look newer than the interface's record of it.
void touch(const QString& path)
{
    // Qt sets a file time only on an open file. ReadWrite keeps the content, so nothing but the
    // time changes.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // A minute ahead, because the file was written moments ago and the current time might not
    // differ from the recorded one.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
}

class DiagIf : public testing::Test {
protected:
    // Null both for an unknown name and for a signal that is not a DiagSignal; a test that has to
    // tell these apart asks the signal list directly.
    DiagSignal* signal(const char* name) const { return dynamic_cast<DiagSignal*>(diag.signal_list().find(name)); }

    // Works on copies, so that touch() can alter them without affecting the test data. The order
    // of the names is the order of the modules. A failed ASSERT leaves only this helper, not the
    // calling test.
    void load(const QStringList& names)
    {
        QStringList paths;
        for (const QString& name : names)
            paths.append(folder.write(name, fixture(name)));
        ASSERT_EQ(diag.set_description_files(paths), 0) << host.log().toStdString();
    }

    // Replaces the whole selection: a signal that was measured before and is not among the
    // references counts as vanished.
    void measure(std::vector<PhRef<PhEntityRef>> references)
    {
        PhList<PhEntityRef> list;
        for (const auto& reference : references)
            list.append(reference);
        diag.set_entity_refs(std::move(list));
    }

    test_support::TempDir folder;
    test_support::FakeHost host;
    // Declared last, so it is destroyed first, while the host and the notification that it points
    // to still exist.
    ZelDiagIf diag{&host, &host.notification};
};

} // namespace

TEST_F(DiagIf, KeepsItsSettingsInTheConfiguration)
{
    diag.set_channel_name("CAN2");
    diag.set_options("setup_interface");
    // The second name is stored under "gen_script_file" and comes back through atab_file(), as the
    // checks below show.
    diag.set_output_files("out.dbc", "table.sig", "suppl.ini");
    diag.set_use_seed_key(true);
    diag.set_reconnect_time(7);
    diag.set_fail_action(ZelFailAction::reconnect);
    load({"engine.a2l", "gearbox.odx"});
    diag.restore_group("Gearbox");
    measure({reference("speed", "10ms", 10), reference("ratio")});

    PnxConfig config;
    diag.write_configuration(config);
    const PnxConfigGroup& group = *config.get_group("Diag");
    EXPECT_EQ(group.read_string("gen_script_file"), "table.sig");
    EXPECT_EQ(group.read_int("db_file_count"), 2);

    // The copy learns everything from the configuration group, so a setting that
    // write_configuration() left out would show here as a default.
    const auto copy = make_interface<ZelDiagIf>(&group, &host, &host.notification);
    EXPECT_EQ(copy->channel_name(), "CAN2");
    // Only the options text was set, never this switch: the copy has to evaluate the text while it
    // reads the configuration.
    EXPECT_TRUE(copy->setup_interface());
    EXPECT_EQ(copy->atab_file(), "table.sig");
    EXPECT_EQ(copy->gen_suppl_file(), "suppl.ini");
    EXPECT_TRUE(copy->use_seed_key());
    EXPECT_EQ(copy->reconnect_time(), 7);
    EXPECT_EQ(copy->fail_action(), ZelFailAction::reconnect);
    EXPECT_EQ(copy->description_files(), diag.description_files());
    // "Gearbox" is the second module loaded, so this cannot pass by falling back to the first.
    EXPECT_EQ(copy->selected_group()->name(), "Gearbox");
    ASSERT_EQ(copy->entity_refs().count(), 2);
    const PhEntityRef& speed = *copy->entity_refs().first_element();
    EXPECT_EQ(speed.name(), "speed");
    EXPECT_EQ(speed.rate->to_int(), 10);
    EXPECT_EQ(speed.raster_name->string_value(), "10ms");
}

TEST_F(DiagIf, BindsAStoredConfigurationOnceAgainstItsOwnModule)
{
    // Both modules measure "load"; only the second defines the raster "slow".
    const QString path = folder.write("axles.a2l", fixture("axles.a2l"));
    const struct {
        const char* module;
        int warnings;
        ZelSignalMode mode;
        unsigned address;
    } cases[] = {
        {"Rear", 0, ZelSignalMode::event, 0x2000},
        {"Front", 1, ZelSignalMode::polling, 0x1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.module);
        // Without this the second round would also count the warnings of the first.
        host.clear_log();
        PnxConfig config;
        config.parse(QString("[Diag]\ndb_file_0=\"%1\"\ngroup_name=\"%2\"\n"
                             "entity_ref_list=( ( {name}\"load\" {rate}100 {raster}\"slow\" ) )\n")
                         .arg(path, c.module)
                         .toStdString());
        const auto copy = make_interface<ZelDiagIf>(config.first_group(), &host, &host.notification);
        ASSERT_NE(copy->selected_group(), nullptr);
        EXPECT_EQ(copy->selected_group()->name(), c.module);

        const QString warnings = host.log(ZelLogLevel::warning);
        // "Rear" expects 0: had the interface first bound to "Front", the module without the
        // raster, and then to the stored one, a warning would be left in the log. For "Front" a
        // second binding would make the count 2.
        EXPECT_EQ(warnings.count("Raster 'slow' not found"), c.warnings) << warnings.toStdString();
        EXPECT_EQ(warnings.count("Raster 'slow' not found\n"), c.warnings) << "a line of its own";
        const auto* load = dynamic_cast<const DiagSignal*>(copy->signal_list().find("load"));
        ASSERT_NE(load, nullptr);
        EXPECT_EQ(load->mode(), c.mode);
        EXPECT_EQ(static_cast<unsigned>(load->entity()->address->to_int()), c.address);
    }

    // A file that cannot be read binds nothing, but the stored variant stays chosen and is saved again.
    PnxConfig config;
    // The first file is readable and the second breaks off after a "/begin", so one bad file is
    // enough to leave the whole set unloaded.
    config.parse(QString("[Diag]\ndb_file_count=2\ndb_file_0=\"%1\"\ndb_file_1=\"%2\"\ngroup_name=\"Rear\"\n"
                         "entity_ref_list=( ( {name}\"load\" ) )\n")
                     .arg(path, folder.write("broken.a2l", "ASAP2_VERSION 1 61\n/begin PROJECT Broken \"\"\n/begin"))
                     .toStdString());
    const auto broken = make_interface<ZelDiagIf>(config.first_group(), &host, &host.notification);
    EXPECT_TRUE(host.logged("Description file read error")) << host.log().toStdString();
    EXPECT_FALSE(broken->descriptions_loaded());
    // The group exists by its name alone here, since no description was loaded that could define
    // it.
    ASSERT_NE(broken->selected_group(), nullptr);
    EXPECT_EQ(broken->selected_group()->name(), "Rear");
    EXPECT_EQ(broken->signal_list().find("load"), nullptr);
}

TEST_F(DiagIf, ReadsTheOlderChannelKeyAndOnlyTheFirstFileWithoutACount)
{
    const QString first = folder.write("engine.a2l", fixture("engine.a2l"));
    PnxConfig config;
    // Two groups of the same name: the first has neither a channel_name nor a db_file_count, the
    // second has both beside the older key.
    config.parse(QString("[Diag]\ncan_channel=\"CAN3\"\ndb_file_0=\"%1\"\ndb_file_1=\"other.a2l\"\n[Diag]\n"
                         "can_channel=\"CAN3\"\nchannel_name=\"CAN4\"\ndb_file_count=0\ndb_file_0=\"%1\"\n")
                     .arg(first)
                     .toStdString());
    const PnxConfigGroup* older = config.first_group();
    const auto legacy = make_interface<ZelDiagIf>(older, &host, &host.notification);
    EXPECT_EQ(legacy->channel_name(), "CAN3");
    EXPECT_THAT(legacy->description_files(), ElementsAre(first));
    EXPECT_TRUE(legacy->descriptions_loaded());

    // next_group() continues from the first_group() call above, so the order of these calls
    // matters.
    const auto newer = make_interface<ZelDiagIf>(config.next_group(), &host, &host.notification);
    EXPECT_EQ(newer->channel_name(), "CAN4");
    // An explicit count of 0 outweighs the db_file_0 entry that is present; only a missing count
    // falls back to the first file.
    EXPECT_TRUE(newer->description_files().isEmpty());
    EXPECT_EQ(newer->description_set(), nullptr);
}

TEST_F(DiagIf, EvaluatesItsOptionsText)
{
    // Mixes upper and lower case, both separators (semicolon and line break) and both hexadecimal
    // notations; the results have to be the same as for a uniform text.
    diag.parse_options("CANRX_ID=0x7E8;cantx_id=07e0h\nprotocol=KWP2000;generate_script_for_jovix");
    const PhProtocol* protocol = diag.options_protocol();
    ASSERT_NE(protocol, nullptr);
    EXPECT_EQ(protocol->name(), "KWP");
    EXPECT_EQ(protocol->protocol_type, PhProtocolType::kwp);
    ASSERT_EQ(protocol->transports.count(), 1);
    const PhTransport& transport = *protocol->transports.first_element();
    EXPECT_EQ(transport.name(), "CAN");
    EXPECT_EQ(transport.can_id_slave->to_int(), 0x7e8);
    EXPECT_EQ(transport.can_id_master->to_int(), 0x7e0);
    EXPECT_TRUE(diag.script_for_jovix());
    EXPECT_TRUE(host.logged("pline[0]=CANRX_ID=0x7E8, (canrx_id), (0x7e8)"));

    // Each call starts afresh: the protocol name, the transport and the switch of the previous
    // text are gone, and canrx_id alone creates no transport.
    diag.parse_options("canrx_id=1");
    EXPECT_TRUE(diag.options_protocol()->name().empty());
    EXPECT_TRUE(diag.options_protocol()->transports.empty());
    EXPECT_FALSE(diag.script_for_jovix());

    const struct {
        const char* text;
        uint32_t value;
    } numbers[] = {{"1000", 1000}, {"12ab", 0}, {"0x1F", 0x1f}, {"07e0h", 0x7e0}, {"", 0}};
    for (const auto& number : numbers)
        EXPECT_EQ(ZelDiagIf::parse_option_number(number.text), number.value) << number.text;
}

TEST_F(DiagIf, MapsTheProtocolResultsOntoCommunicationStates)
{
    // The mapping does not keep the numbers: -1 becomes -4 and -4 becomes -1, while -2, -3 and -7
    // all become -2. A positive result such as 5 counts as success.
    const std::pair<int, int> results[] = {{0, 0},   {-1, -4}, {-2, -2}, {-3, -2}, {-4, -1},
                                           {-5, -5}, {-6, -6}, {-7, -2}, {5, 0}};
    for (const auto& [master, status] : results)
        EXPECT_EQ(ZelDiagIf::map_master_result(master), status) << master;
}

TEST_F(DiagIf, ChoosesTheFirstModuleAndBindsTheMeasuredEntities)
{
    load({"gearbox.odx", "engine.a2l"});
    EXPECT_EQ(diag.description_set()->workspace->layers.count(), 2);
    // Without a stored choice the first layer wins, and that follows the order of the files, not
    // of the names.
    EXPECT_EQ(diag.selected_group()->name(), "Gearbox");
    // The protocol belongs to the chosen group, so it is checked only after the switch to
    // "Engine".
    diag.restore_group("Engine");
    EXPECT_EQ(diag.description_set()->protocol->protocol_type, PhProtocolType::xcp);

    // One reference for each outcome: a known raster, an unknown raster, no raster, and an entity
    // that the module does not have.
    measure({reference("speed", "10ms", 10), reference("ratio", "missing"), reference("flags"), reference("absent")});
    EXPECT_THAT(host.log(ZelLogLevel::warning).toStdString(), HasSubstr("Raster 'missing' not found\n"));
    const struct {
        const char* name;
        ZelSignalMode mode;
        int rate;
        ZelSignalType type;
    } cases[] = {
        {"speed", ZelSignalMode::event, 10, ZelSignalType::real},
        {"ratio", ZelSignalMode::polling, 1000, ZelSignalType::real},
        {"flags", ZelSignalMode::polling, 1000, ZelSignalType::integer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DiagSignal* bound = signal(c.name);
        ASSERT_NE(bound, nullptr);
        EXPECT_TRUE(bound->is_defined());
        EXPECT_EQ(bound->owner(), &diag);
        EXPECT_EQ(bound->mode(), c.mode);
        EXPECT_EQ(bound->rate(), c.rate);
        EXPECT_EQ(bound->value_type(), c.type);
        EXPECT_EQ(bound->direction(), ZelSignalDirection::input_output);
        EXPECT_FALSE(bound->has_flag(ZelSignal::created | ZelSignal::changed));
    }
    EXPECT_EQ(signal("speed")->unit(), "rpm");
    EXPECT_EQ(signal("speed")->max(), 16383.75);
    EXPECT_EQ(diag.signal_list().find("absent"), nullptr);
}

TEST_F(DiagIf, TakesOverNoSignalOfAnotherOriginAndKeepsOnlyTheVanishedSignalsInUse)
{
    // Added before the description is loaded, so the name "flags" is already taken when the
    // binding wants to create its signal.
    auto foreign = diag.create_signal("flags", ZelSignal::predefined);
    diag.signal_list().add(std::move(foreign));
    load({"engine.a2l"});
    measure({reference("speed"), reference("ratio"), reference("flags")});
    // Null because the cast fails, not because the name is missing: the next line finds the
    // foreign signal, still undefined.
    EXPECT_EQ(signal("flags"), nullptr);
    EXPECT_FALSE(diag.signal_list().find("flags")->is_defined());

    // The only difference between the two vanishing signals: "speed" has a user and survives as an
    // undefined signal, "ratio" has none and is removed.
    signal("speed")->add_use();
    // Attached after the first measure(), so the single notification belongs to the second one.
    QSignalSpy changed(&host.notification, &ZelSignalIfNotification::signal_changed);
    measure({reference("flags")});
    EXPECT_EQ(diag.signal_list().find("ratio"), nullptr);
    ASSERT_NE(signal("speed"), nullptr);
    EXPECT_FALSE(signal("speed")->is_defined());
    EXPECT_EQ(signal("speed")->entity_ref(), nullptr);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][1].toString(), "speed");
}

TEST_F(DiagIf, KeepsAVanishedSignalWhoseConsumerIsStillRegistered)
{
    load({"engine.a2l"});
    measure({reference("speed"), reference("ratio")});
    // A window's row held the signal, registered its consumer for the measurement and was deleted since.
    struct Consumer : ZelSignalConsumer {
        explicit Consumer(ZelSignal* signal) : signal_(signal) {}
        ZelSignal* signal() const override { return signal_; }
        void process_value(const ZelSignalValue&) override {}
        ZelSignal* signal_;
    };
    ZelSignal* ratio = diag.signal_list().find("ratio");
    ASSERT_EQ(diag.register_signal_consumer(std::make_shared<Consumer>(ratio)), 0);
    // Makes sure that the use count cannot be what keeps the signal; only the registration is left
    // as a reason.
    ASSERT_EQ(ratio->use_count(), 0);

    measure({reference("speed")});
    // Compares the pointer, not just the name: a new signal called "ratio" would leave the
    // consumer and the registration with a dangling pointer.
    ASSERT_EQ(diag.signal_list().find("ratio"), ratio) << "the registration points to it";
    EXPECT_FALSE(ratio->is_defined());
    ASSERT_NE(ratio->registration(), nullptr);
    EXPECT_EQ(ratio->registration()->signal(), ratio);
}

TEST_F(DiagIf, NoticesAnAlteredFileAndReloadsItKeepingTheUsersGroup)
{
    load({"engine.a2l", "gearbox.odx"});
    measure({reference("speed", "10ms")});
    diag.restore_group("Gearbox");
    diag.restore_group("Engine");
    // Holding references to the old objects keeps their memory occupied, so a new object cannot
    // get the same address and the pointer comparisons below mean something.
    const PhRef<PhEntity> old_entity = signal("speed")->entity();
    const PhRef<PhRaster> old_raster = signal("speed")->entity_ref()->raster;
    ASSERT_NE(old_raster, nullptr);
    EXPECT_EQ(diag.check_files_changed(), 0);
    EXPECT_TRUE(host.questions.isEmpty());

    touch(diag.description_files()[0]);
    QSignalSpy reconfigured(&host.notification, &ZelSignalIfNotification::interface_configuration_changed);
    host.reload_answer = ZelReloadAnswer::no;
    EXPECT_EQ(diag.check_files_changed(), 0);
    EXPECT_EQ(host.questions.size(), 1);
    EXPECT_EQ(reconfigured.count(), 0);
    EXPECT_EQ(diag.check_files_changed(), 0);
    EXPECT_EQ(host.questions.size(), 1) << "the answer no takes the new time as read";

    // Cancel, unlike no, does not take over the new time. The next call therefore asks about the
    // same file again, and this time gets the answer yes.
    touch(diag.description_files()[1]);
    host.reload_answer = ZelReloadAnswer::cancel;
    EXPECT_EQ(diag.check_files_changed(), ZelSignalIf::check_cancelled);
    host.reload_answer = ZelReloadAnswer::yes;
    EXPECT_EQ(diag.check_files_changed(), 0);
    EXPECT_THAT(host.questions.last().toStdString(), HasSubstr("gearbox.odx' has been altered on disk."));
    // Neither no nor cancel announced a new configuration; the one signal comes from the reload.
    EXPECT_EQ(reconfigured.count(), 1);
    EXPECT_EQ(diag.selected_group()->name(), "Engine");
    ASSERT_NE(signal("speed")->entity(), nullptr);
    EXPECT_NE(signal("speed")->entity(), old_entity.get());
    EXPECT_NE(signal("speed")->entity_ref()->raster, old_raster.get()) << "the raster of the file read last";
    EXPECT_EQ(signal("speed")->entity_ref()->raster->name(), "10ms");
    // The one reference left is the test's own; a higher count would mean that a signal or a
    // reference still holds on to the model read before.
    EXPECT_EQ(old_entity->ref_count(), 1) << "the old model is let go";
}

TEST_F(DiagIf, AnotherGroupHasItsOwnSignalsAndPages)
{
    load({"engine.a2l", "gearbox.odx"});
    measure({reference("speed")});
    const auto pages = diag.shadow_image().pages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0]->name(), "ram");
    EXPECT_EQ(pages[0]->segment_type, MemorySegmentType::ram);
    EXPECT_EQ(pages[1]->segment_type, MemorySegmentType::flash);
    EXPECT_EQ(pages[1]->start_address(), 0x8000u);

    // This group describes neither memory segments nor a protocol, so leftovers of "Engine" would
    // be noticed at once.
    diag.restore_group("Gearbox");
    EXPECT_TRUE(diag.shadow_image().pages().empty());
    EXPECT_EQ(diag.description_set()->protocol, nullptr);
    EXPECT_EQ(diag.signal_list().find("speed"), nullptr);
}

TEST_F(DiagIf, UpdatesAddressesFromASymbolFile)
{
    load({"engine.a2l"});
    measure({reference("mapped")});
    PhEntity& mapped = *signal("mapped")->entity();
    // The symbol file is searched by this name and not by the signal's name, which differs on
    // purpose.
    mapped.symbol_name = "g_mapped";
    diag.set_symbol_file(folder.write("ecu.map", " .bss 0x00002000 0x10 main.o\n"
                                                 "                0x0000200a                g_mapped\n"));
    // Changes the address inside the existing entity, which is why the reference taken above shows
    // the new value.
    ASSERT_EQ(diag.read_symbol_file(), 0);
    EXPECT_TRUE(diag.symbols_loaded());
    EXPECT_EQ(mapped.address->to_int(), 0x200a);
    EXPECT_TRUE(host.logged("Updating address of signal 'mapped': Old address=0000100a, New adddress=0000200a."));

    // A failed reading also withdraws the earlier success: symbols_loaded() turns false, and the
    // check for altered files reports the missing file with -1.
    diag.set_symbol_file(folder.path() + "/missing.map");
    EXPECT_EQ(diag.read_symbol_file(), -1);
    EXPECT_FALSE(diag.symbols_loaded());
    EXPECT_EQ(diag.check_files_changed(), -1);
}

TEST_F(DiagIf, HasSourceFilesOnlyWhenItNamesOne)
{
    EXPECT_FALSE(diag.has_source_files());
    // The name alone decides; no such file exists here.
    diag.set_symbol_file("ecu.map");
    EXPECT_TRUE(diag.has_source_files());
}

TEST_F(DiagIf, ItsScriptReachesNoMemoryWithoutAProtocolHandler)
{
    // Lengths of 0, 4 and 5 for a buffer of four bytes: each read has to fail with -1, including
    // the one that would fit.
    diag.set_script_file(folder.write("memory.sig", R"(
variables { byte data[4]; }
on start {
    printf("> %d %d %d\n", diagReadMemory(0x3000, data, 0), diagReadMemory(0x3000, data, 4), diagReadMemory(0, data, 5));
    printf("> %d %d\n", target_read_word(0x2000), target_write_byte(0x2000, 1));
}
)"));
    ASSERT_EQ(diag.reload_script(), 0) << host.log().toStdString();
    ZelTimerWheel wheel;
    diag.set_timer_wheel(&wheel, false);
    // The init hooks run before the start hooks, as in a measurement, but no measurement is
    // started, so no protocol handler comes into being.
    diag.run_init_hooks();
    ASSERT_EQ(diag.protocol_handler(), nullptr);
    diag.script_host().run_hooks(HookPhase::start);
    // The read of a word gives 0, since its result is the value itself, whereas the write can
    // report -1.
    EXPECT_THAT(test_support::logged_lines(host, diag.display_name() + ": > "), ElementsAre("-1 -1 -1", "0 -1"))
        << host.log().toStdString();
}
