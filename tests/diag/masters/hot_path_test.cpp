#include "diag/masters/ccp_master.h"
#include "diag/masters/xcp_master.h"
#include "master_rig.h"
#include "support/allocations.h"

#include <gmock/gmock.h>

using namespace masters_test;

namespace {

/// Counts its values and nothing else, so that only the master could allocate.
class CountingEntry : public DaqEntry {
public:
    using DaqEntry::DaqEntry;
    void store(std::span<const uint8_t> bytes, EcuTime) override { total += bytes.size(); }
    std::size_t total = 0;
};

TEST(DaqHotPath, HandsDtosToTheEntriesWithoutAllocating)
{
    if (!test_support::allocations_are_counted())
        GTEST_SKIP() << "the sanitizers count no allocations";
    SimulatedEcu udp_ecu(SimulatedEcu::Protocol::xcp_on_udp);
    udp_ecu.set_max_cto(255);
    udp_ecu.set_max_dto(1400);
    udp_ecu.set_timestamp_size(2);
    udp_ecu.set_dtos_per_datagram(4);
    Wired<XcpMaster> xcp(udp_ecu, XcpMaster::on_udp);
    SimulatedEcu ccp_ecu(SimulatedEcu::Protocol::ccp);
    Wired<CcpMaster> ccp(ccp_ecu);

    std::vector<CountingEntry*> entries;
    const auto add = [&](EcuMaster& master, uint32_t dto_identifier) {
        auto list = std::make_unique<DaqList>(master, 1);
        list->set_dto_identifier(dto_identifier);
        for (const uint32_t address : {0x10u, 0x20u}) {
            auto entry = std::make_unique<CountingEntry>(1, address, 0, 2);
            entries.push_back(entry.get());
            list->add_entry(std::move(entry));
        }
        master.add_daq_list(std::move(list));
    };
    add(xcp, DaqList::any_identifier);
    add(ccp, 0x700);
    ASSERT_EQ(xcp.connect(), 0);
    ASSERT_EQ(xcp.setup_daq(), 0);
    ASSERT_EQ(ccp.connect(), 0);
    ASSERT_EQ(ccp.setup_daq(), 0);
    udp_ecu.trigger_event(1);
    ccp_ecu.trigger_event(1);
    const auto datagram = udp_ecu.sent().back();
    const auto dto = ccp_ecu.sent().back();

    const auto before = test_support::allocation_count();
    for (int i = 0; i < 100; ++i) {
        xcp.receive(1, datagram);
        ccp.receive(0x700, dto);
    }
    EXPECT_EQ(test_support::allocation_count(), before);
    for (const auto* entry : entries)
        EXPECT_EQ(entry->total, 101u * 2);
}

} // namespace
