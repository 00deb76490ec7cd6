/*
 * Sends three rounds of identifiers through CanDecodeRoutes and counts how often it asks for a
 * database key. The messages go into a cluster before the routes are reset on it; each decode then
 * passes a key, a callback that yields the database key, and the data. Listeners keep the decoded
 * bytes, so a running number in the first byte tells which frame reached which message.
 */
#include "can/decode_routes.h"

#include "netdb/cluster_list.h"

#include <gmock/gmock.h>

using testing::ElementsAre;

namespace {

/// A message with one byte-wide signal at the start, whose decoded values it keeps.
struct HeardMessage {
    HeardMessage(CANdbCluster& cluster, const std::string& name, uint32_t id, CANdbFrameKind kind)
    {
        auto made = std::make_unique<CANdbMessage>();
        made->set_name(name);
        made->id = id;
        made->extended = true;
        made->length = 8;
        made->frame_kind = kind;
        message = cluster.add_message(std::move(made));
        auto signal = std::make_unique<CANdbSignal>();
        signal->bit_length = 8;
        message->add_signal(std::move(signal))
            ->add_listener([this](const CANdbRawValue& raw, int64_t) { values.push_back(raw.integer); }, this);
    }
    // The listener captured this object, so it has to go first. The message must still exist here,
    // which is why the cluster list is declared ahead of the objects that listen.
    ~HeardMessage() { message->signal_list().front()->remove_listeners(this); }

    CANdbMessage* message;
    std::vector<int64_t> values;
};

} // namespace

// Every source address of a parameter group leads to the same database message: the identifiers share one route
// and are looked up once each, however many of them come.
TEST(CanDecodeRoutes, LooksUpEachIdentifierOnceAlsoWhenManyShareAParameterGroup)
{
    CANdbClusterList databases;
    CANdbCluster& cluster = *databases.append(std::make_unique<CANdbCluster>());
    HeardMessage group(cluster, "EngineSpeed", 0x0cf00400, CANdbFrameKind::j1939);
    HeardMessage plain(cluster, "Plain", 0x123, CANdbFrameKind::plain);
    CanDecodeRoutes routes;
    routes.reset(databases);

    constexpr uint32_t sources = 200;
    std::size_t look_ups = 0;
    int64_t sent = 0;
    const auto decode = [&](uint32_t key, uint32_t database_key) {
        const uint8_t data[8] = {uint8_t(++sent)};
        routes.decode(
            key,
            [&] {
                ++look_ups;
                return database_key;
            },
            data, sizeof data, 0);
    };
    for (int round = 0; round < 3; ++round) {
        for (uint32_t source = 0; source < sources; ++source) {
            const uint32_t key = (0x0cf00400 | source) | CANDB_KEY_EXTENDED;
            // Source 0 gives the message's own key, which stands for itself; the other 199 sources
            // lead to the key of the parameter group.
            decode(key, key == group.message->key() ? key : group.message->pgn_key());
        }
        decode(0x123 | CANDB_KEY_EXTENDED, 0x123 | CANDB_KEY_EXTENDED);
        decode(0x7ff | CANDB_KEY_EXTENDED, 0x7ff | CANDB_KEY_EXTENDED); // no message
    }

    // The identifier without a message counts once as well: a miss is remembered like a hit.
    EXPECT_EQ(look_ups, sources + 2);
    EXPECT_EQ(group.values.size(), 3 * sources);
    EXPECT_EQ(group.values.back(), int64_t(uint8_t(sent - 2)));
    // A round sends 202 frames and this one comes 201st, so the numbers are 201, 403 and 605,
    // which as bytes are 201, 147 and 93.
    EXPECT_THAT(plain.values, ElementsAre(uint8_t(sources + 1), uint8_t(2 * sources + 3), uint8_t(3 * sources + 5)));
}
