#include "diag/masters/ecu_master.h"
#include "master_rig.h"

#include <gmock/gmock.h>

#include <thread>

using namespace masters_test;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

/// A master that only hands responses over, for the common parts.
class BareMaster : public EcuMaster {
public:
    uint32_t packet_header_size() const override { return 0; }
    uint32_t dto_header_size() const override { return 0; }
    int receive(uint32_t, std::span<const uint8_t> data) override
    {
        post_response(data);
        return 0;
    }
    int transmit(std::span<const uint8_t>) override { return 0; }
    int connect() override { return 0; }
    int disconnect() override { return 0; }
    int read_memory(uint32_t, uint32_t, std::span<uint8_t>) override { return 0; }
    int write_memory(uint32_t, uint32_t, std::span<const uint8_t>) override { return 0; }
    int setup_daq() override { return 0; }

    using EcuMaster::send_command;
    using EcuMaster::set_max_dto;
};

TEST(EcuMaster, WaitsForAResponseUpToTheTimeGiven)
{
    BareMaster master;
    master.set_response_timeout(40ms);
    for (const uint32_t milliseconds : {0u, 20u}) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(master.wait_for_response(milliseconds), ecu_status::timeout);
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(milliseconds ? 20 : 40));
    }
    std::thread ecu([&] {
        std::this_thread::sleep_for(10ms);
        master.receive(0, Bytes{0xff});
    });
    EXPECT_EQ(master.wait_for_response(5000), 0);
    ecu.join();
}

TEST(EcuMaster, DropsAResponseThatCameBeforeTheCommand)
{
    BareMaster master;
    master.set_response_timeout(20ms);
    master.receive(0, Bytes{0xff});
    ASSERT_EQ(master.send_command(Bytes{0x01}), 0);
    EXPECT_EQ(master.wait_for_response(), ecu_status::timeout);
}

TEST(EcuMaster, KeepsListsByEventChannelAndEntriesByAddress)
{
    BareMaster master;
    const auto add = [&](uint32_t channel, const char* name) {
        auto list = std::make_unique<DaqList>(master, channel);
        list->set_name(name);
        master.add_daq_list(std::move(list));
    };
    add(5, "five");
    add(2, "two");
    add(2, "newer two");
    std::vector<std::string> names;
    for (const auto& list : master.daq_lists())
        names.push_back(list->name());
    EXPECT_THAT(names, ElementsAre("newer two", "two", "five"));
    EXPECT_EQ(master.find_daq_list(2)->name(), "newer two");
    EXPECT_EQ(master.find_daq_list(7), nullptr);

    DaqList list(master, 1);
    for (const uint32_t address : {0x30u, 0x10u, 0x20u, 0x10u}) {
        auto entry = std::make_unique<RecordingEntry>(1, address, 0, 1);
        entry->set_name(std::to_string(address) + (list.entries().empty() ? " first" : ""));
        list.add_entry(std::move(entry));
    }
    std::vector<uint32_t> addresses;
    for (const auto& entry : list.entries())
        addresses.push_back(entry->address());
    EXPECT_THAT(addresses, ElementsAre(0x10, 0x10, 0x20, 0x30));

    master.clear_daq_lists();
    EXPECT_THAT(master.daq_lists(), IsEmpty());
}

TEST(DaqList, DistributesADtoToTheEntriesOfItsOdtThatLieInsideIt)
{
    BareMaster master;
    master.set_max_dto(8);
    DaqList list(master, 1);
    list.set_first_pid(4);
    list.set_odt_count(2);
    const auto add = [&](uint32_t odt, uint32_t offset, uint32_t size) -> RecordingEntry& {
        auto entry = std::make_unique<RecordingEntry>(1, 0x100 + offset, 0, size);
        entry->set_odt_number(odt);
        entry->set_offset(offset);
        auto& kept = *entry;
        list.add_entry(std::move(entry));
        return kept;
    };
    auto& first = add(1, 0, 2);
    auto& last = add(1, 4, 2);
    auto& beyond = add(1, 5, 4);
    auto& other = add(0, 0, 2);

    EXPECT_EQ(list.distribute(Bytes{5, 1, 2}), -1);
    EXPECT_EQ(list.distribute(Bytes{5, 1, 2, 3, 4, 5, 6, 7, 8}), -1);
    EXPECT_EQ(list.distribute(Bytes{6, 1, 2, 3}), 0);
    EXPECT_EQ(list.distribute(Bytes{3, 1, 2, 3}), 0);
    EXPECT_EQ(list.distribute(Bytes{5, 0xa, 0xb, 0xc, 0xd, 0xe, 0xf, 0x1}), 0);
    EXPECT_THAT(first.values(), ElementsAre(Bytes{0xa, 0xb}));
    EXPECT_THAT(last.values(), ElementsAre(Bytes{0xe, 0xf}));
    EXPECT_THAT(beyond.values(), IsEmpty());
    EXPECT_THAT(other.values(), IsEmpty());
}

} // namespace
