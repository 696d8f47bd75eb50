/*
 * Runs filter jobs through a real FilterThreadManager and checks order, ownership, staleness and
 * notifications. A job is enqueued, started by ScheduleNext, normally filled on the worker, and
 * over only when its job-done notification is pumped on the test's thread, where Owner passes it
 * to OnJobDone. That is why the checks wait in PumpUntil. A Latch stops a fill inside the filter,
 * so a test can cancel, invalidate or destroy things at a known moment; the job cannot end until
 * the latch opens. A shared atomic counts deleted objects, which shows when the manager has
 * deleted what it was left with.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PreviewTestSupport.h"
#include "core/NotificationEvent.h"
#include "preview/FilterThreadManager.h"
#include "preview/ImageBufferSet.h"
#include "preview/PreviewBufferPS.h"

namespace {

using tlv::test::Latch;
using tlv::test::OffsetFilter;
using tlv::test::PlaneHost;
using tlv::test::PumpUntil;

constexpr int kJobDone = kNotifyFilterJobDone;

// The owner window's part: receives job-done notifications and hands them back.
class Owner : public wxEvtHandler {
public:
    Owner() {
        Bind(EVT_NOTIFICATION, [this](NotificationEvent& event) {
            if (event.GetId() != kJobDone) return;
            EXPECT_EQ(event.GetInt(), 0);
            auto* buffer = static_cast<PreviewBuffer*>(event.GetClientData());
            // Recorded before the manager is told, because OnJobDone can delete a cancelled
            // buffer. Afterwards the tests only compare these pointers or count them.
            done.push_back(buffer);
            if (manager) manager->OnJobDone(buffer, true);
        });
    }
    FilterThreadManager* manager = nullptr;
    std::vector<PreviewBuffer*> done;
};

// Counts what its buffer announces.
class CountingLink : public PreviewBufferLink {
public:
    void BufferChanged(PreviewBuffer* buffer, int kind) override {
        // The kind is used directly as the index, so it has to be 0 or 1.
        ++changes[kind];
        // The link outlives some of the buffers it watches, so it detaches itself when one
        // announces its end.
        if (kind == kGoingAway) buffer->RemoveLink(this);
    }
    // Slot 0 is what the tests read as "a new result was announced".
    int changes[2] = {0, 0};
};

// A filtered buffer that tells when it is deleted.
class TrackedBuffer : public PreviewBufferFiltered {
public:
    TrackedBuffer(PreviewBuffer* source, OffsetFilter* filter, FilterData* data, std::atomic<int>* deaths)
        : PreviewBufferFiltered(source->GetRect(), source->GetScale(), 0, source->GetImageMode(), source->GetRect(),
                                source, filter, data, filter->GetImageSize()),
          deaths_(deaths) {}
    ~TrackedBuffer() override { ++*deaths_; }

private:
    // Borrowed from the Queue, which has to outlive the buffer.
    std::atomic<int>* deaths_;
};

class TrackedData : public FilterData {
public:
    explicit TrackedData(std::atomic<int>* deaths) : FilterData(1), deaths_(deaths) {}
    ~TrackedData() override { ++*deaths_; }

private:
    std::atomic<int>* deaths_;
};

class TrackedSource : public PreviewBufferPS {
public:
    TrackedSource(HostFilterRecord* record, std::atomic<int>* deaths)
        : PreviewBufferPS(wxRect(0, 0, 32, 16), 1, 0, kModeRGB, record, false), deaths_(deaths) {}
    ~TrackedSource() override { ++*deaths_; }

private:
    std::atomic<int>* deaths_;
};

// One manager with the host, filter and owner it works with. The expected numbers in the tests
// come from the filter's defaults: a job costs 5 and each sample gets 10 added.
struct Queue {
    PlaneHost host{32, 16, kModeRGB};
    OffsetFilter filter{32, 16, kModeRGB};
    Owner owner;
    // Held by pointer so that a test can destroy the manager early while the rest of the queue
    // stays alive.
    std::unique_ptr<FilterThreadManager> manager;
    std::atomic<int> deaths{0};

    Queue() {
        // Each sample of plane 0 equals its x, so a filtered sample is x plus the offset: the one
        // at x = 0 becomes 10.
        host.Fill(0, [](int x, int) { return unsigned(x); });
        manager = std::make_unique<FilterThreadManager>(kJobDone, &owner);
        owner.manager = manager.get();
    }
    ~Queue() {
        // Destroyed in the body, before any member goes, because the manager may still have a fill
        // running that uses the filter and the host, or deletions to do that count in `deaths`.
        manager.reset();
        // Delivers what is still pending now, so that no event is carried over into the next test.
        if (wxAppConsole* app = wxAppConsole::GetInstance()) app->ProcessPendingEvents();
    }
    // A source buffer, fetched already unless asked otherwise.
    std::unique_ptr<PreviewBufferPS> Source(bool fetched = true) {
        auto b = std::make_unique<PreviewBufferPS>(wxRect(0, 0, 32, 16), 1, 0, kModeRGB, &host.record, false);
        if (fetched) {
            b->Prepare();
            b->Fill();
        }
        return b;
    }
    std::unique_ptr<PreviewBufferFiltered> Filtered(PreviewBuffer* source, FilterData* data = nullptr) {
        auto b = std::make_unique<PreviewBufferFiltered>(source->GetRect(), 1, 0, kModeRGB, source->GetRect(), source,
                                                         &filter, data, wxSize(32, 16));
        // Stores the filter's present cost in the buffer. Enqueue works with this stored number,
        // so a later change of filter.cost counts only after another EstimateCost.
        b->EstimateCost();
        return b;
    }
    // The manager stays busy until the job-done notification is handled, so waiting without
    // pumping events would never end. False means that the wait gave up.
    bool Idle() { return PumpUntil([&] { return !manager->IsBusy(); }); }
    // Starts `job` on the worker and holds it inside the filter until `latch` opens.
    bool StartHeld(PreviewBufferFiltered* job, Latch& latch) {
        // The latch has to be in place before the job starts, or the worker could run past it. The
        // filter keeps the bare pointer, so the latch must live until the fill is over.
        filter.latch = &latch;
        manager->Enqueue(job);
        manager->ScheduleNext();
        return PumpUntil([&] { return latch.Arrived(); });
    }
};

// Reads the byte at the buffer's top left corner without causing a fill. With no data it answers
// ~0u, which no 8-bit sample can equal, so a comparison with an expected sample fails cleanly.
unsigned FirstSample(PreviewBuffer* b) {
    unsigned char* p = nullptr;
    return b->GetDataNoFill(wxRect(b->GetRect().x, b->GetRect().y, 1, 1), b->GetScale(), &p, nullptr, nullptr, nullptr)
               ? *p
               : ~0u;
}

// The queue's edge cases, each on a fresh manager, run on the wx event loop.
TEST(FilterThreadManager, EdgeCases) {
    struct Case {
        const char* name;
        std::function<void(Queue&)> run;
    };
    const Case cases[] = {
        {"enqueue twice answers the recorded offset and keeps one entry",
         [](Queue& q) {
             auto source = q.Source();
             source->Prepare();
             source->Fill();
             auto a = q.Filtered(source.get()), b = q.Filtered(source.get());
             // Paused, so that both entries stay in the queue while their costs are checked: a has
             // nothing before it and answers 0 + 5, b has a's 5 before it and answers 5 + 5.
             q.manager->Pause();
             EXPECT_EQ(q.manager->Enqueue(a.get()), 5);
             EXPECT_EQ(q.manager->Enqueue(b.get()), 10);
             q.filter.cost = 7;
             b->EstimateCost();
             EXPECT_EQ(q.manager->Enqueue(b.get()), 5 + 7);  // recorded offset + current cost
             EXPECT_EQ(q.manager->GetQueueLength(), 2u);
             // Still 5 + 5: the second Enqueue of b answered with the new cost but did not add it
             // to the sum.
             EXPECT_EQ(q.manager->GetQueuedCost(), 10);
             // True means that the manager holds no claim on the buffer any more and the caller
             // keeps it, here in the unique_ptr.
             EXPECT_TRUE(q.manager->CancelBuffer(a.get()));
             EXPECT_TRUE(q.manager->CancelBuffer(b.get()));
         }},
        {"enqueue of the job in flight answers its cost and queues it again",
         [](Queue& q) {
             Latch latch;
             q.filter.latch = &latch;
             auto source = q.Source();
             source->Prepare();
             source->Fill();
             auto a = q.Filtered(source.get());
             q.manager->Enqueue(a.get());
             q.manager->ScheduleNext();
             ASSERT_TRUE(PumpUntil([&] { return latch.Arrived(); }));
             EXPECT_EQ(q.manager->GetJob(), a.get());
             // The running job is no longer in the queue, so nothing is counted before the new
             // entry and the answer is just its own cost of 5.
             EXPECT_EQ(q.manager->Enqueue(a.get()), 5);
             EXPECT_EQ(q.manager->GetQueueLength(), 1u);
             // Cleared before opening, so that the second fill of the same buffer meets no latch.
             q.filter.latch = nullptr;
             latch.Open();
             EXPECT_TRUE(PumpUntil([&] { return q.filter.fills == 2 && !q.manager->IsBusy(); }));
         }},
        {"dequeue never leaves the queued cost below 0",
         [](Queue& q) {
             auto source = q.Source();
             auto a = q.Filtered(source.get());
             q.manager->Pause();
             q.manager->Enqueue(a.get());
             // Enqueue added 5, so taking off the recorded 50 would give -45; the sum has to stop
             // at 0.
             a->SetQueuedCost(50);  // recorded larger than what was added
             q.manager->Dequeue(a.get());
             EXPECT_EQ(q.manager->GetQueuedCost(), 0);
             EXPECT_FALSE(a->IsQueued());
         }},
        {"cancelling the queued source of the job in flight answers false",
         [](Queue& q) {
             Latch latch;
             q.filter.latch = &latch;
             // A bare pointer, because the false from CancelBuffer below hands the source over to
             // the manager, which deletes it.
             auto* source = new TrackedSource(&q.host.record, &q.deaths);
             source->Prepare();
             source->Fill();
             auto a = q.Filtered(source);
             q.manager->Enqueue(a.get());
             q.manager->ScheduleNext();
             ASSERT_TRUE(PumpUntil([&] { return latch.Arrived(); }));
             q.manager->Enqueue(source);
             // The entry in the queue goes at once, but the worker is still reading the source, so
             // its deletion has to wait for the end of the job.
             EXPECT_FALSE(q.manager->CancelBuffer(source));
             EXPECT_FALSE(source->IsQueued());
             EXPECT_EQ(q.manager->GetQueueLength(), 0u);
             EXPECT_EQ(q.deaths, 0);
             latch.Open();
             EXPECT_TRUE(q.Idle());
             EXPECT_EQ(q.deaths, 1);  // deleted after the job
             // The filtered buffer outlives its source and must have dropped its pointer to it.
             EXPECT_EQ(a->GetSource(), nullptr);
         }},
        {"job done without a buffer applies keepRunning and schedules",
         [](Queue& q) {
             auto source = q.Source(false);
             q.manager->Pause();
             q.manager->Enqueue(source.get());
             // The false is the keepRunning argument: the manager stays paused, so the waiting
             // source is not started by this call.
             q.manager->OnJobDone(nullptr, false);
             EXPECT_TRUE(q.manager->IsPaused());
             EXPECT_FALSE(q.manager->IsBusy());
             q.manager->SetRunning(true);  // was paused: schedules
             EXPECT_EQ(q.manager->GetJob(), source.get());
             EXPECT_TRUE(q.Idle());
             EXPECT_TRUE(source->IsValid());
         }},
        {"schedule while paused or busy does nothing; resuming a running manager does not schedule",
         [](Queue& q) {
             auto source = q.Source(false);
             auto other = q.Source(false);
             q.manager->Pause();
             q.manager->Enqueue(source.get());
             q.manager->ScheduleNext();
             EXPECT_FALSE(q.manager->IsBusy());
             q.manager->SetRunning(true);
             EXPECT_EQ(q.manager->GetJob(), source.get());
             q.manager->Enqueue(other.get());
             q.manager->ScheduleNext();  // busy until the notification is handled
             EXPECT_EQ(q.manager->GetJob(), source.get());
             // Only the change from paused to running schedules. Here nothing changes, so `other`
             // stays queued until the notification for `source` is handled.
             q.manager->SetRunning(true);
             EXPECT_EQ(q.manager->GetQueueLength(), 1u);
             EXPECT_TRUE(PumpUntil([&] { return other->IsValid() && !q.manager->IsBusy(); }));
         }},
        {"a dirty low-resolution buffer goes first, here, with a notification",
         [](Queue& q) {
             auto source = q.Source();
             source->Prepare();
             source->Fill();
             auto low = q.Filtered(source.get());
             auto a = q.Filtered(source.get()), b = q.Filtered(source.get());
             // Only registered and never enqueued; being dirty is enough for it to be picked
             // before a and b.
             q.manager->SetLowResBuffer(low.get());
             q.manager->Pause();
             q.manager->Enqueue(a.get());
             q.manager->Enqueue(b.get());
             q.manager->SetRunning(true);
             EXPECT_EQ(q.manager->GetJob(), low.get());
             EXPECT_TRUE(low->IsValid());  // filled on the calling thread
             // Although the pixels are there, the job counts as in progress until its notification
             // is handled, just like one from the worker.
             EXPECT_TRUE(low->IsInProgress());
             EXPECT_EQ(q.manager->GetLowResRuns(), 1);
             // Three notifications: one for the low-resolution buffer and one each for a and b.
             EXPECT_TRUE(PumpUntil([&] { return q.owner.done.size() == 3 && !q.manager->IsBusy(); }));
             EXPECT_EQ(q.owner.done[0], low.get());
             EXPECT_FALSE(low->IsInProgress());
             // The manager outlives this case's buffers, so it must let go of `low` before the
             // unique_ptr deletes it.
             q.manager->SetLowResBuffer(nullptr);
         }},
        {"a dirty source queued behind its filtered buffer is filled first",
         [](Queue& q) {
             auto source = q.Source(false);
             auto a = q.Filtered(source.get());
             q.manager->Pause();
             q.manager->Enqueue(a.get());
             q.manager->Enqueue(source.get());
             q.manager->SetRunning(true);
             EXPECT_EQ(q.manager->GetJob(), source.get());
             // The source was taken out from behind a, so it is not filled a second time when the
             // queue reaches its old place.
             EXPECT_FALSE(source->IsQueued());
             EXPECT_EQ(q.manager->GetQueueLength(), 1u);  // the filtered buffer stays at the head
             EXPECT_TRUE(PumpUntil([&] { return q.owner.done.size() == 2 && !q.manager->IsBusy(); }));
             EXPECT_EQ(q.owner.done[0], source.get());
             EXPECT_EQ(q.owner.done[1], a.get());
             EXPECT_EQ(FirstSample(a.get()), 10u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Queue for each case keeps pauses, costs and counters apart. A failing ASSERT
        // inside a case returns only from its lambda, so the later cases still run.
        Queue q;
        c.run(q);
    }
}

TEST(FilterThreadManager, AFinishedJobIsAnnouncedOnce) {
    Queue q;
    auto source = q.Source();
    auto a = q.Filtered(source.get());
    CountingLink link;
    a->AddLink(&link);
    q.manager->Enqueue(a.get());
    q.manager->ScheduleNext();
    EXPECT_TRUE(PumpUntil([&] { return link.changes[0] == 1 && !q.manager->IsBusy(); }));
    EXPECT_TRUE(a->IsReady());
    EXPECT_EQ(a->GetVersion(), 1u);
    EXPECT_EQ(FirstSample(a.get()), 10u);
    // The link is declared after the buffer and so destroyed before it; a link left in place would
    // be called through a dead pointer when the buffer goes.
    a->RemoveLink(&link);
}

TEST(FilterThreadManager, OneFillAtATimeOnALowerPriorityWorker) {
    // Wraps the real fill to record how many fills overlap, which thread runs them and at what
    // nice value.
    struct Watch : OffsetFilter {
        Watch() : OffsetFilter(32, 16, kModeRGB) {}
        int FillBuffer(PreviewBufferFiltered* b, FilterData* d) override {
            // Counted on entry and taken back on exit, so two overlapping fills would push
            // maxInside to 2.
            const int now = ++inside;
            maxInside = std::max(maxInside.load(), now);
            if (std::this_thread::get_id() == mainThread) ++onMain;
            // On Linux the nice value belongs to the thread, so the worker's own thread id is
            // asked for, not the process id.
            workerNice = ::getpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)));
            const int r = OffsetFilter::FillBuffer(b, d);
            --inside;
            return r;
        }
        // The -100 lies outside the range of nice values and shows that no fill has stored one
        // yet.
        std::atomic<int> inside{0}, maxInside{0}, onMain{0}, workerNice{-100};
        std::thread::id mainThread = std::this_thread::get_id();
    } filter;
    Owner owner;
    FilterThreadManager manager(kJobDone, &owner);
    owner.manager = &manager;
    PlaneHost host(32, 16, kModeRGB);
    PreviewBufferPS source(wxRect(0, 0, 32, 16), 1, 0, kModeRGB, &host.record, false);
    std::vector<std::unique_ptr<PreviewBufferFiltered>> buffers;
    for (int i = 0; i < 12; ++i) {
        buffers.push_back(std::make_unique<PreviewBufferFiltered>(wxRect(0, 0, 32, 16), 1, 0, kModeRGB,
                                                                  wxRect(0, 0, 32, 16), &source, &filter, nullptr,
                                                                  wxSize(32, 16)));
        // The source is not fetched yet; the manager has to fill it before the first of the 12
        // jobs can run the filter.
        manager.Enqueue(buffers.back().get());
    }
    manager.ScheduleNext();
    ASSERT_TRUE(PumpUntil([&] { return filter.fills == 12 && !manager.IsBusy(); }));
    EXPECT_EQ(filter.maxInside, 1);
    EXPECT_EQ(filter.onMain, 0);
    // A larger nice value means a lower priority.
    EXPECT_GT(filter.workerNice.load(), ::getpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid))));
    for (auto& b : buffers) EXPECT_TRUE(b->IsReady());
}

TEST(FilterThreadManager, WithoutAWorkerJobsRunHereAndStillComplete) {
    struct NoThreads : FilterThreadManager {
        using FilterThreadManager::FilterThreadManager;
        // Makes the manager believe that no thread could be started, which sends each job to the
        // calling thread.
        bool StartWorker() override { return false; }
    };
    Queue q;
    NoThreads manager(kJobDone, &q.owner);
    // The notifications carry only the buffer, so the owner has to point at the manager that ran
    // the job.
    q.owner.manager = &manager;
    auto source = q.Source();
    auto a = q.Filtered(source.get());
    manager.Enqueue(a.get());
    manager.ScheduleNext();
    EXPECT_EQ(q.filter.fills, 1);  // ran at once, here
    // The fill is over, but the manager stays busy until the notification has gone through the
    // event loop.
    EXPECT_TRUE(PumpUntil([&] { return !manager.IsBusy(); }));
    EXPECT_TRUE(a->IsReady());
    // The local manager dies before the Queue, so the owner is pointed back at the Queue's own
    // one.
    q.owner.manager = q.manager.get();
}

TEST(FilterThreadManager, FilterDataIsDeletedAfterTheJobOrAtOnceWhenIdle) {
    Queue q;
    // No job is running that could read the data, so it is deleted within the call.
    q.manager->DeferDeleteFilterData(new TrackedData(&q.deaths));
    EXPECT_EQ(q.deaths, 1);
    Latch latch;
    auto source = q.Source();
    auto a = q.Filtered(source.get());
    ASSERT_TRUE(q.StartHeld(a.get(), latch));
    q.manager->DeferDeleteFilterData(new TrackedData(&q.deaths));
    q.manager->DeferDeleteFilterData(new TrackedData(&q.deaths));  // a list, not one slot
    EXPECT_EQ(q.deaths, 1);
    latch.Open();
    EXPECT_TRUE(q.Idle());
    EXPECT_EQ(q.deaths, 3);
}

TEST(FilterThreadManager, ARecordBusyAtFillTimeIsFetchedWhenItFrees) {
    Queue q;
    auto source = q.Source(false);
    // Holding the mutex here stands for a host record in use elsewhere, so the fetch on the worker
    // is refused.
    ASSERT_TRUE(PreviewMutex::Get().TryLock());
    q.manager->Enqueue(source.get());
    q.manager->ScheduleNext();
    EXPECT_TRUE(q.Idle());
    EXPECT_FALSE(source->IsValid());
    // The refused job is finished and not left in the queue, which would otherwise start it over
    // and over.
    EXPECT_EQ(q.manager->GetQueueLength(), 0u);
    PreviewMutex::Get().Unlock();
    // The test does not enqueue the source again; pumping events after the unlock has to be enough
    // to get it fetched.
    EXPECT_TRUE(PumpUntil([&] { return source->IsValid() && !q.manager->IsBusy(); }));
}

TEST(FilterThreadManager, AFilteredBufferWaitsForASourceTheRecordRefused) {
    Queue q;
    auto source = q.Source(false);
    auto a = q.Filtered(source.get());
    ASSERT_TRUE(PreviewMutex::Get().TryLock());
    q.manager->Enqueue(a.get());
    q.manager->ScheduleNext();  // the source is fetched first, and fails
    EXPECT_TRUE(q.Idle());
    EXPECT_EQ(q.filter.fills, 0);  // not started on a source that holds nothing
    EXPECT_EQ(q.manager->GetQueueLength(), 0u);
    PreviewMutex::Get().Unlock();
    EXPECT_TRUE(PumpUntil([&] { return a->IsValid() && !q.manager->IsBusy(); }));
    EXPECT_TRUE(source->IsValid());
    EXPECT_EQ(q.filter.fills, 1);
    EXPECT_EQ(FirstSample(a.get()), 10u);
}

// Everything that can happen to a job while its fill is held inside the filter.
class MidFill : public ::testing::Test {
protected:
    // Leaves the worker inside the fill of `buffer`, with `source` fetched once. The three objects
    // are bare pointers because in some tests the manager deletes them; what it was not given is
    // deleted by the test itself.
    void SetUp() override {
        q.filter.latch = &latch;
        source = new TrackedSource(&q.host.record, &q.deaths);
        source->Prepare();
        source->Fill();
        data = new TrackedData(&q.deaths);
        buffer = new TrackedBuffer(source, &q.filter, data, &q.deaths);
        buffer->AddLink(&link);
        q.manager->Enqueue(buffer);
        q.manager->ScheduleNext();
        ASSERT_TRUE(PumpUntil([&] { return latch.Arrived(); }));
        ASSERT_EQ(q.manager->GetJob(), buffer);
        ASSERT_TRUE(buffer->IsInProgress());
    }
    // The pointer is cleared first, so that a refill caused by the test runs straight through.
    void Release() {
        q.filter.latch = nullptr;
        latch.Open();
    }

    Queue q;
    Latch latch;
    TrackedSource* source = nullptr;
    TrackedData* data = nullptr;
    TrackedBuffer* buffer = nullptr;
    CountingLink link;
};

TEST_F(MidFill, CancellingTheJobDefersItsDeletion) {
    // False means that the manager now owns the buffer, so the test must not delete it.
    EXPECT_FALSE(q.manager->CancelBuffer(buffer));
    EXPECT_EQ(q.deaths, 0);
    Release();
    ASSERT_TRUE(q.Idle());
    EXPECT_EQ(q.deaths, 1);  // the buffer, after its job
    EXPECT_EQ(link.changes[0], 0);
    // The fill was not broken off: it ran to its end with offset 10 and only its result was
    // dropped.
    EXPECT_EQ(q.filter.lastUsed, 10);
    // The deleted buffer took itself off the source, which can therefore be deleted here on its
    // own.
    EXPECT_EQ(source->GetLinkCount(), 0);
    delete source;
    delete data;
}

TEST_F(MidFill, CancellingBufferAndSourceDeletesBothInOrder) {
    // The source was never queued; the answer is false because the running job reads it.
    EXPECT_FALSE(q.manager->CancelBuffer(source));
    EXPECT_FALSE(q.manager->CancelBuffer(buffer));
    Release();
    ASSERT_TRUE(q.Idle());
    EXPECT_EQ(q.deaths, 2);
    EXPECT_EQ(link.changes[0], 0);
    // Deleting a filtered buffer does not delete its filter data, so deaths stays at 2 and the
    // data is still the test's to delete.
    delete data;
}

TEST_F(MidFill, InvalidatingAndChangingParametersDropsTheResultAndFillsAgain) {
    // The running fill works on the values taken when it was prepared. Only the second preparation
    // picks up 50, so the sample at x = 0 ends as 0 + 50.
    q.filter.offset = 50;  // the fill prepared 10 and must keep seeing it
    buffer->Invalidate(false);
    EXPECT_TRUE(buffer->IsInProgress());
    Release();
    ASSERT_TRUE(PumpUntil([&] { return q.filter.fills == 2 && !q.manager->IsBusy(); }));
    EXPECT_EQ(link.changes[0], 1);  // only the fresh result is announced
    EXPECT_EQ(FirstSample(buffer), 50u);
    EXPECT_EQ(q.filter.prepares, 2);
    buffer->RemoveLink(&link);
    // True, since the job is over: the buffer remains the test's to delete. It goes before its
    // source, which it refers to.
    EXPECT_TRUE(q.manager->CancelBuffer(buffer));
    delete buffer;
    delete source;
    delete data;
}

TEST_F(MidFill, InvalidatingTheSourceDropsTheResult) {
    source->Invalidate(true);  // held by the job: made dirty, not refetched under it
    // Still the single fetch from SetUp, so the pixels under the running fill were left alone.
    EXPECT_EQ(q.host.advances, 1);
    Release();
    ASSERT_TRUE(PumpUntil([&] { return q.filter.fills == 2 && !q.manager->IsBusy(); }));
    EXPECT_EQ(q.host.advances, 2);  // the source was fetched again before the refill
    EXPECT_EQ(link.changes[0], 1);
    buffer->RemoveLink(&link);
    EXPECT_TRUE(q.manager->CancelBuffer(buffer));
    delete buffer;
    delete source;
    delete data;
}

TEST_F(MidFill, DestroyingTheManagerWaitsForTheFill) {
    std::atomic<bool> destroying{false};
    // The destructor blocks the test's thread until the fill ends, so the latch has to be opened
    // from another thread.
    std::thread opener([&] {
        while (!destroying) std::this_thread::yield();
        Release();
    });
    destroying = true;
    q.manager.reset();
    opener.join();
    EXPECT_EQ(q.filter.lastUsed, 10);  // the fill ended before the destructor returned
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    EXPECT_TRUE(q.owner.done.empty());  // nothing reached the owner afterwards
    // Cleared by the destructor itself, since no notification was handled for this job.
    EXPECT_FALSE(buffer->IsInProgress());
    EXPECT_EQ(link.changes[0], 0);
    buffer->RemoveLink(&link);
    // The buffer was never cancelled, so the manager did not delete it when it was destroyed.
    delete buffer;
    delete source;
    delete data;
}

// Releases the held fill from another thread once `set` turns true (a set being built).
std::thread OpenOnceSet(Queue& q, Latch& latch, const std::atomic<bool>& set) {
    // Needed where building a set blocks the test's thread on the held job. The thread keeps
    // references to its arguments, so the caller must join it before the latch or the flag goes
    // out of scope.
    return std::thread([&q, &latch, &set] {
        while (!set) std::this_thread::yield();
        q.filter.latch = nullptr;
        latch.Open();
    });
}

// A new set whose filtered buffer's fill is on the worker, held at `latch`.
ImageBufferSet* StartHeldSetFill(Queue& q, Latch& latch) {
    auto* set = new ImageBufferSet(&q.host.record, nullptr, &q.filter, 2, q.manager.get());
    // Set only after the set is built, because building runs the filter on the calling thread,
    // which would then stop at the latch itself.
    q.filter.latch = &latch;
    set->InvalidateFiltered();
    // A dirty low-resolution buffer would be filled on the calling thread and block it at the
    // latch. With none registered, the fill goes to the worker.
    q.manager->SetLowResBuffer(nullptr);
    q.manager->Enqueue(set->GetFilteredBuffer());
    q.manager->ScheduleNext();
    return set;
}

TEST(FilterThreadManagerSets, DeletingTheSetMidFillLeavesItsBuffersToTheManager) {
    Queue q;
    Latch latch;
    ImageBufferSet* set = StartHeldSetFill(q, latch);
    ASSERT_TRUE(PumpUntil([&] { return latch.Arrived(); }));
    const int fills = q.filter.fills;
    // The buffer in flight and what it reads cannot go yet, so the manager keeps them until the
    // job is over.
    delete set;  // mask at once; filtered, source and data after the job
    q.filter.latch = nullptr;
    latch.Open();
    ASSERT_TRUE(q.Idle());
    // The dropped result must not lead to another fill, as its buffer is going away.
    EXPECT_EQ(q.filter.fills, fills);
    EXPECT_EQ(q.filter.lastUsed, 10);
}

TEST(FilterThreadManagerSets, BuildingASetWaitsForTheJobInFlightAndMakesItStale) {
    Queue q;
    Latch latch;
    q.filter.latch = &latch;
    auto source = q.Source();
    source->Prepare();
    source->Fill();
    auto a = q.Filtered(source.get());
    CountingLink link;
    a->AddLink(&link);
    q.manager->Enqueue(a.get());
    q.manager->ScheduleNext();
    ASSERT_TRUE(PumpUntil([&] { return latch.Arrived(); }));
    std::atomic<bool> building{false};
    std::thread opener = OpenOnceSet(q, latch, building);
    const int before = q.filter.imagePrepares;
    building = true;
    {
        // The set shares the filter with the held job, and preparing it would change what the
        // running fill uses. The constructor therefore has to wait, and a's result counts as stale
        // although a is not part of the set.
        ImageBufferSet set(&q.host.record, nullptr, &q.filter, 8, q.manager.get());
        EXPECT_EQ(q.filter.lastUsed, 10);  // the held fill ended before the filter was prepared
        EXPECT_EQ(q.filter.imagePrepares, before + 1);
    }
    opener.join();
    ASSERT_TRUE(PumpUntil([&] { return link.changes[0] == 1 && !q.manager->IsBusy(); }));
    EXPECT_EQ(q.owner.done.size(), 2u);  // the stale result, then the refill
    a->RemoveLink(&link);
}

TEST(FilterThreadManagerSets, ASetForAnotherFilterDoesNotWaitForTheJobInFlight) {
    Queue q;
    Latch latch;
    auto source = q.Source();
    auto a = q.Filtered(source.get());
    ASSERT_TRUE(q.StartHeld(a.get(), latch));
    // Opens the latch once the set is built, or after the hang guard, so that a wrong wait
    // ends instead of hanging the test.
    std::atomic<bool> built{false}, openedFirst{false};
    std::thread opener([&] {
        const auto end = std::chrono::steady_clock::now() + tlv::test::kHangGuard;
        while (!built && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Noted before the latch opens, since a wrongly waiting constructor could finish right
        // after that and hide the failure.
        openedFirst = !built;
        latch.Open();
    });
    OffsetFilter other(32, 16, kModeRGB);
    other.offset = 30;
    {
        ImageBufferSet set(&q.host.record, nullptr, &other, 2, q.manager.get());
        built = true;
        EXPECT_EQ(other.imagePrepares, 1);
        EXPECT_EQ(other.lastUsed, 30);  // built and filled beside the held job
    }
    opener.join();
    EXPECT_FALSE(openedFirst);
    q.filter.latch = nullptr;
    // The old filter's job was not made stale: its result is announced once.
    ASSERT_TRUE(PumpUntil([&] { return !q.manager->IsBusy() && a->IsReady(); }));
    // One notification means one job: a refill would have added a second.
    EXPECT_EQ(q.owner.done.size(), 1u);
    EXPECT_EQ(q.filter.lastUsed, 10);
}

TEST(FilterThreadManagerSets, ANewSetCopiesTheSourceTheJobInFlightReadsAndOutlivesTheOldSet) {
    Queue q;
    Latch latch;
    ImageBufferSet* old = StartHeldSetFill(q, latch);
    ASSERT_TRUE(PumpUntil([&] { return latch.Arrived(); }));  // the worker reads the old source now
    std::atomic<bool> building{false};
    std::thread opener = OpenOnceSet(q, latch, building);
    const int advances = q.host.advances;
    building = true;
    // Copies the old source while the worker reads it, then waits for the job.
    ImageBufferSet fresh(&q.host.record, nullptr, &q.filter, 2, q.manager.get(), old);
    opener.join();
    // No new fetch from the host: the pixels came from the old set's source.
    EXPECT_EQ(q.host.advances, advances);
    EXPECT_TRUE(static_cast<PreviewBufferPS*>(fresh.GetSourceBuffer())->FilledFromDonor());
    // The fresh set has its own copy of the pixels, so it can still be read after the old set is
    // gone.
    delete old;
    ASSERT_TRUE(q.Idle());
    std::uint16_t v[4];
    ASSERT_TRUE(fresh.GetFilteredBuffer()->ReadPixel(wxPoint(10, 0), v));
    EXPECT_EQ(v[0], 10 + 10);  // x = 10, 11 averaged and truncated, plus the offset
}

}  // namespace
