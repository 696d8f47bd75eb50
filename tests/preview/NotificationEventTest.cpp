/*
 * Sends a NotificationEvent from a worker thread to a handler owned by the test and checks that
 * its id, integer, client pointer and string come through the queue, then that a clone keeps its
 * class and event type.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "PreviewTestSupport.h"
#include "core/NotificationEvent.h"

namespace {

TEST(NotificationEvent, QueuedFromAnotherThreadArrivesWithItsFields) {
    struct Receiver : wxEvtHandler {
        Receiver() {
            Bind(EVT_NOTIFICATION, [this](NotificationEvent& e) {
                ++count;
                id = e.GetId();
                value = e.GetInt();
                data = e.GetClientData();
                text = e.GetString();
            });
        }
        int count = 0, id = 0, value = -1;
        void* data = nullptr;
        wxString text;
    } receiver;
    int marker = 0;
    // The join guarantees the event is queued before the count is read below. wxQueueEvent takes
    // ownership of the event, so nothing deletes it here.
    std::thread([&] {
        auto* event = new NotificationEvent(EVT_NOTIFICATION, kNotifyFilterJobDone);
        event->SetInt(3);
        event->SetClientData(&marker);
        event->SetString("splinecurve");
        wxQueueEvent(&receiver, event);
    }).join();
    EXPECT_EQ(receiver.count, 0);  // only when the GUI thread handles its pending events
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return receiver.count == 1; }));
    // The literal ties kNotifyFilterJobDone to the number 1009, so renumbering the constant fails
    // here.
    EXPECT_EQ(receiver.id, 1009);
    EXPECT_EQ(receiver.value, 3);
    EXPECT_EQ(receiver.data, &marker);
    EXPECT_EQ(receiver.text, "splinecurve");

    std::unique_ptr<wxEvent> copy(NotificationEvent(EVT_NOTIFICATION, 2000).Clone());
    EXPECT_TRUE(dynamic_cast<NotificationEvent*>(copy.get()));
    EXPECT_EQ(copy->GetEventType(), wxEventType(EVT_NOTIFICATION));
    EXPECT_TRUE(copy->IsCommandEvent());  // travels up to parent windows
}

}  // namespace
