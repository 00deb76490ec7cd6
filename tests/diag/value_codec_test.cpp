/*
 * Tests the conversion between the raw bytes of an entity and its physical value, in both
 * directions, and the DAQ entry that hands decoded values to consumers. Most cases stand in tables
 * whose rows give the entity's fields, the bytes and the expected result. The test entities are
 * big-endian unless a row says otherwise, so their bytes read from left to right. The last test
 * counts allocations, as storing a received value must not allocate memory.
 */
#include "diag/diag_handlers.h"
#include "diag/diag_value_codec.h"
#include "diag/entities.h"

#include "interfaces/signal.h"
#include "interfaces/signal_registration.h"
#include "support/allocations.h"

#include <gtest/gtest.h>

using test_support::EntityFields;
using test_support::make_entity;

namespace {

// The entity lives just for this call, and the codec made from it is gone as well when the value
// is returned. Without a protocol order, the entity's own order decides.
ZelSignalValue decode(const EntityFields& fields, std::vector<uint8_t> bytes,
                      PhByteOrder protocol = PhByteOrder::undefined)
{
    const auto entity = make_entity(fields);
    return DiagValueCodec(*entity, protocol).decode(bytes, {});
}

} // namespace

TEST(DiagValueCodec, DecodesIntegersAndFloatsInTheEntitysByteOrder)
{
    using enum PhBaseType;
    constexpr auto little = PhByteOrder::little_endian;
    // Worked rows: 0xabcd shifted right by 4 is 0xabc; 0xa5 under the mask 0x0f is 5; 0x0190 is
    // 400, times 0.25 is 100; 40 times 0.5 minus 10 is 10.
    const struct {
        const char* what;
        EntityFields fields;
        std::vector<uint8_t> bytes;
        // Tells whether the result must be held as an integer. Unsigned 2147483649 exceeds a
        // signed 32-bit integer and is expected as a floating value, as is a result with a factor;
        // a signed 64-bit -2 stays an integer.
        bool integer;
        double value;
    } cases[] = {
        {"12 bits behind a shift", {.bit_length = 12, .bit_shift = 4}, {0xab, 0xcd}, true, 0xabc},
        {"signed 16 bits", {.base_type = integer, .bit_length = 16}, {0xff, 0x38}, true, -200},
        {"little endian", {.bit_length = 16, .byte_order = little}, {0x34, 0x12}, true, 0x1234},
        {"unsigned above 2^31", {.bit_length = 32}, {0x80, 0, 0, 1}, false, 2147483649.0},
        {"64 bits", {.bit_length = 64}, {0, 0, 0, 1, 0, 0, 0, 0}, false, 4294967296.0},
        {"signed 64 bits",
         {.base_type = integer, .bit_length = 64},
         {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xfe},
         true,
         -2},
        {"big-endian float", {.base_type = ieee32, .bit_length = 32}, {0x3f, 0xc0, 0, 0}, false, 1.5},
        {"little-endian float",
         {.base_type = ieee32, .bit_length = 32, .byte_order = little},
         {0, 0, 0xc0, 0x3f},
         false,
         1.5},
        {"double",
         {.base_type = ieee64, .bit_length = 64},
         {0x40, 0x09, 0x21, 0xfb, 0x54, 0x44, 0x2d, 0x18},
         false,
         3.141592653589793},
        {"mask without shift", {.bit_length = 8, .bit_mask = 0x0f}, {0xa5}, true, 5},
        {"factor", {.bit_length = 16, .factor = 0.25}, {0x01, 0x90}, false, 100.0},
        {"factor and offset", {.bit_length = 8, .factor = 0.5, .offset = -10}, {40}, false, 10.0},
    };
    for (const auto& c : cases) {
        // Names the table row in a failure message, since the line number is the same for every
        // row.
        SCOPED_TRACE(c.what);
        const ZelSignalValue value = decode(c.fields, c.bytes);
        EXPECT_EQ(value.is_integer(), c.integer);
        EXPECT_DOUBLE_EQ(value.to_double(), c.value);
    }
}

TEST(DiagValueCodec, TakesTheProtocolsByteOrderWhenTheEntityHasNone)
{
    // An undefined order in the entity hands the choice to the protocol. If that is undefined too,
    // the bytes are taken as little-endian, so 12 34 becomes 0x3412.
    const EntityFields fields{.bit_length = 16, .byte_order = PhByteOrder::undefined};
    EXPECT_EQ(decode(fields, {0x12, 0x34}, PhByteOrder::big_endian).to_int(), 0x1234);
    EXPECT_EQ(decode(fields, {0x12, 0x34}).to_int(), 0x3412);
}

TEST(DiagValueCodec, EncodesTheRawValueOfAPhysicalOneAndKeepsBitsOutsideTheCoding)
{
    // With a factor the raw value is rounded: 10.3 / 0.5 is 20.6 and becomes 21. Without one it is
    // cut off: 300.7 becomes 300, or 0x12c, of which 8 bits keep 0x2c.
    const struct {
        const char* what;
        EntityFields fields;
        ZelSignalValue value;
        // Bits outside the coding must survive. 0x123 shifted left by 4 is 0x1230, and the low
        // nibble 0xd of the old bytes stays, giving 12 3d; under the mask 0x0f, a5 becomes a3.
        std::vector<uint8_t> before;
        std::vector<uint8_t> after;
    } cases[] = {
        {"factor 0.25", {.bit_length = 16, .factor = 0.25}, ZelSignalValue(100, {}), {0, 0}, {0x01, 0x90}},
        {"rounded", {.bit_length = 8, .factor = 0.5}, ZelSignalValue(10.3, {}), {0}, {21}},
        {"truncated without conversion", {.bit_length = 8}, ZelSignalValue(300.7, {}), {0}, {0x2c}},
        {"low nibble", {.bit_length = 8, .bit_mask = 0x0f}, ZelSignalValue(3, {}), {0xa5}, {0xa3}},
        {"12 bits behind a shift",
         {.bit_length = 12, .bit_shift = 4},
         ZelSignalValue(0x123, {}),
         {0xab, 0xcd},
         {0x12, 0x3d}},
        {"big-endian float",
         {.base_type = PhBaseType::ieee32, .bit_length = 32},
         ZelSignalValue(1.5, {}),
         {0, 0, 0, 0},
         {0x3f, 0xc0, 0, 0}},
        {"little endian",
         {.bit_length = 16, .byte_order = PhByteOrder::little_endian},
         ZelSignalValue(0x1234, {}),
         {0, 0},
         {0x34, 0x12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto entity = make_entity(c.fields);
        const DiagValueCodec codec(*entity, PhByteOrder::undefined);
        // encode() changes the bytes in place, so it works on a copy of the constant table row.
        std::vector<uint8_t> bytes = c.before;
        codec.encode(c.value, bytes);
        EXPECT_EQ(bytes, c.after);
    }
}

TEST(DiagValueCodec, RefusesCodingsThatAreNoNumber)
{
    // Three reasons to refuse: a string is no number, a 32-bit float cannot have 16 bits, and 72
    // bits exceed a 64-bit integer. The locals own the entities while the loop below uses plain
    // pointers.
    const auto text = make_entity({.base_type = PhBaseType::string_ascii, .bit_length = 8});
    const auto odd_float = make_entity({.base_type = PhBaseType::ieee32, .bit_length = 16});
    const auto too_long = make_entity({.bit_length = 72});
    for (const PhEntity* entity : {text.get(), odd_float.get(), too_long.get()})
        EXPECT_FALSE(DiagValueCodec(*entity, PhByteOrder::undefined).is_valid());
}

TEST(DiagValueCodec, TakesACharacteristicsCodingFromItsRecordLayout)
{
    // The entity's own 8 bits would make one byte; two bytes prove that the 16 bits of the record
    // layout win.
    auto entity = make_entity({.bit_length = 8});
    entity->record_layout = ph_new<PhRecordLayout>();
    entity->record_layout->coding = ph_new<PhCoding>();
    entity->record_layout->coding->base_type = PhBaseType::uinteger;
    entity->record_layout->coding->bit_length = 16;
    const DiagValueCodec codec(*entity, PhByteOrder::undefined);
    EXPECT_EQ(codec.byte_count(), 2u);
}

namespace {

/// Keeps the last value only, so that it allocates nothing itself.
class LastValue : public ZelSignalConsumer {
public:
    explicit LastValue(ZelSignal* signal) : signal_(signal) {}
    ZelSignal* signal() const override { return signal_; }
    void process_value(const ZelSignalValue& value) override
    {
        // Overwrites the same member each time, where a growing list would disturb the allocation
        // count.
        last = value;
        ++count;
    }

    ZelSignalValue last;
    // Tells a value that was never delivered from one that was merely overwritten.
    int count = 0;

private:
    // Not owned: the signal has to outlive this consumer.
    ZelSignal* signal_;
};

} // namespace

TEST(DiagDaqEntry, HandsEachValueToTheConsumersWithoutAllocating)
{
    ZelSignal signal("speed");
    ZelSignalRegistration registration(signal);
    const auto consumer = std::make_shared<LastValue>(&signal);
    registration.add_consumer(consumer);
    const auto entity = make_entity({.bit_length = 16, .factor = 0.25});
    DiagDaqEntry entry(registration, *entity, PhByteOrder::undefined, 1, 0x1000, 0);
    EXPECT_EQ(entry.size(), 2u);
    const std::array<uint8_t, 2> bytes{0x01, 0x90};
    // Taken after the whole setup, whose allocations do not matter. No expectation stands between
    // the two readings, because the test framework might allocate for itself.
    const std::size_t before = test_support::allocation_count();
    // One byte of the two that are needed: the entry must drop it without telling the consumer.
    entry.store(std::span(bytes).first(1), {3, 4});
    entry.store(bytes, {5, 6});
    EXPECT_EQ(test_support::allocation_count(), before);
    EXPECT_EQ(consumer->count, 1) << "too few bytes give no value";
    EXPECT_DOUBLE_EQ(consumer->last.to_double(), 100.0);
    // The time {5, 6} belongs to the second call, so the time {3, 4} of the dropped one has left
    // no trace.
    EXPECT_EQ(consumer->last.time.seconds, 5);
    EXPECT_EQ(consumer->last.time.microseconds, 6);
}
