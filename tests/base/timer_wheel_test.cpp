#include "base/timer_wheel.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>

namespace {

/// Arms and cancels at random, also from the handlers, and checks each expiry against a sorted map.
class WheelAgainstModel {
public:
    WheelAgainstModel(uint32_t start, uint32_t tick) : wheel_(1000, start, tick), tick_(tick), now_(start)
    {
        for (int id = 0; id < timer_count; ++id)
            timers_.emplace_back([this, id] { expired(id); });
    }

    void run(int rounds)
    {
        for (int round = 0; round < rounds && !testing::Test::HasFailure(); ++round) {
            change_something();
            if (round % 500 == 0) {
                wheel_.clear();
                model_.clear();
            }
            const uint64_t target = now_ + tick_ * (below(20) == 0 ? below(60'000) : below(4));
            const int expiries_before = expiries_;
            const size_t fired = wheel_.advance(uint32_t(target));
            EXPECT_EQ(fired, size_t(expiries_ - expiries_before));
            now_ = target;
            EXPECT_EQ(wheel_.current_time(), uint32_t(target));
            EXPECT_TRUE(model_.empty() || model_.begin()->first > target) << "a timer did not fire";
        }
        EXPECT_GT(expiries_, rounds / 10);
    }

private:
    static constexpr int timer_count = 40;

    uint32_t below(uint32_t limit) { return random_() % limit; }

    void change_something()
    {
        const int id = int(below(timer_count));
        const auto armed = std::ranges::find_if(model_, [id](const auto& entry) { return entry.second == id; });
        EXPECT_EQ(timers_[id].is_armed(), armed != model_.end());
        if (below(3) == 0) {
            wheel_.cancel_timer(timers_[id]);
            if (armed != model_.end())
                model_.erase(armed);
            return;
        }
        // Few different delays, so that timers share steps, and slots across turns.
        const uint32_t delay = below(3) * 1000 + below(4) * 3;
        wheel_.add_timer(timers_[id], delay);
        if (armed == model_.end())
            model_.emplace(now_ + std::max(delay / tick_, 1u) * tick_, id);
    }

    void expired(int id)
    {
        ASSERT_FALSE(model_.empty());
        now_ = model_.begin()->first;
        EXPECT_EQ(model_.begin()->second, id);
        EXPECT_EQ(wheel_.current_time(), uint32_t(now_));
        model_.erase(model_.begin());
        ++expiries_;
        for (uint32_t changes = below(4); changes > 0; --changes)
            change_something();
    }

    ZelTimerWheel wheel_;
    uint32_t tick_;
    uint64_t now_;
    std::deque<ZelCallbackTimer> timers_;
    std::multimap<uint64_t, int> model_;
    std::mt19937 random_{7};
    int expiries_ = 0;
};

} // namespace

TEST(TimerWheel, FiresLikeASortedList)
{
    WheelAgainstModel(0, 1).run(3000);
    WheelAgainstModel(100, 5).run(3000);
    WheelAgainstModel(UINT32_MAX - 20'000, 1).run(3000);
}

TEST(TimerWheel, AHandlerCancelsOneDueInTheSameStepAndTheOthersStillFire)
{
    ZelTimerWheel wheel;
    std::string fired;
    ZelCallbackTimer second([&] { fired += 'b'; }), third([&] { fired += 'c'; });
    ZelCallbackTimer first([&] { wheel.cancel_timer(second); });
    for (auto* timer : {&first, &second, &third})
        wheel.add_timer(*timer, 5);
    {
        ZelCallbackTimer destroyed([&] { fired += 'x'; });
        wheel.add_timer(destroyed, 5);
    }
    wheel.advance(10);
    wheel.advance(3);
    EXPECT_EQ(fired, "c");
    EXPECT_EQ(wheel.current_time(), 10u);
}
