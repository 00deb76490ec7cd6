#include "base/cross_thread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStringList>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <numeric>
#include <thread>

namespace {

struct NumberedEvent : QEvent {
    explicit NumberedEvent(int number) : QEvent(QEvent::User), number(number) {}
    int number;
};

struct TextEvent : QEvent {
    static constexpr auto text_type = QEvent::Type(QEvent::User + 1);

    explicit TextEvent(QString text) : QEvent(text_type), text(std::move(text)) {}
    QString text;
};

class Receiver : public QObject {
public:
    std::vector<int> numbers;
    QStringList texts;

    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            numbers.push_back(static_cast<NumberedEvent*>(event)->number);
        else if (event->type() == TextEvent::text_type)
            texts.push_back(static_cast<TextEvent*>(event)->text);
        else
            return QObject::event(event);
        return true;
    }
};

// Has another thread queue `count` items for this one. Meanwhile this thread posts to objects of its own, as it always
// may, and deletes them, which takes their events out of the same queue. So both threads grow the queue and copy within
// it. The other thread waits for the first of these objects through a flag that orders nothing else: only the queue may
// tell it of this thread's writes.
template <typename Queue>
void queue_while_objects_come_and_go(int count, Queue queue)
{
    std::atomic<bool> started = false;
    std::atomic<bool> done = false;
    std::thread other([&] {
        while (!started.load(std::memory_order_relaxed)) {
        }
        for (int number = 0; number < count; ++number)
            queue(number);
        done = true;
    });
    do {
        auto doomed = std::make_unique<Receiver>();
        for (int number = 0; number < 3; ++number)
            QCoreApplication::postEvent(doomed.get(), new NumberedEvent(number));
        call_across_threads(doomed.get(), [] { ADD_FAILURE() << "a call outlived its context"; });
        started.store(true, std::memory_order_relaxed);
    } while (!done);
    other.join();
    QCoreApplication::sendPostedEvents();
}

std::vector<int> numbers_up_to(int count)
{
    std::vector<int> numbers(size_t(count), 0);
    std::iota(numbers.begin(), numbers.end(), 0);
    return numbers;
}

TEST(CrossThread, EventsFromAnotherThreadArriveInTheirOrder)
{
    constexpr int count = 20'000;
    Receiver receiver;
    queue_while_objects_come_and_go(
        count, [&](int number) { post_across_threads(&receiver, std::make_unique<NumberedEvent>(number)); });
    EXPECT_EQ(receiver.numbers, numbers_up_to(count));
}

TEST(CrossThread, CallsFromAnotherThreadRunInTheirOrderOnTheContextsThread)
{
    constexpr int count = 5'000;
    Receiver context;
    std::vector<int> numbers;
    bool all_on_this_thread = true;
    const auto this_thread = std::this_thread::get_id();
    queue_while_objects_come_and_go(count, [&](int number) {
        call_across_threads(&context, [&, number] {
            numbers.push_back(number);
            all_on_this_thread &= std::this_thread::get_id() == this_thread;
        });
    });
    EXPECT_EQ(numbers, numbers_up_to(count));
    EXPECT_TRUE(all_on_this_thread);
}

// Here the receiving thread runs all along. It reads texts that the other thread wrote before it queued them, and
// shares them with that thread, which lets go of its own share meanwhile.
TEST(CrossThread, TheReceiverSeesWhatWasWrittenBeforeAndLetsGoOfWhatACallHolds)
{
    constexpr int count = 5'000;
    Receiver receiver;
    QStringList called;
    std::atomic<int> let_go_elsewhere = 0;
    const auto this_thread = std::this_thread::get_id();
    const auto note_where_let_go = [&](const int* held) {
        delete held;
        if (std::this_thread::get_id() != this_thread)
            ++let_go_elsewhere;
    };
    std::thread other([&] {
        for (int number = 0; number < count; ++number) {
            const QString text = QString::number(number);
            post_across_threads(&receiver, std::make_unique<TextEvent>(text));
            std::shared_ptr<int> held(new int(number), note_where_let_go);
            call_across_threads(&receiver, [&called, text, held = std::move(held)] { called.push_back(text); });
        }
    });
    while (called.size() < count)
        QCoreApplication::processEvents();
    other.join();

    QStringList expected;
    for (const int number : numbers_up_to(count))
        expected.push_back(QString::number(number));
    EXPECT_EQ(receiver.texts, expected);
    EXPECT_EQ(called, expected);
    EXPECT_EQ(let_go_elsewhere, 0);
}

} // namespace
