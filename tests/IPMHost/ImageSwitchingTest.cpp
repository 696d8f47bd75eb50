// The main window's image switching without a window: which image a step or a list change
// asks for, when a load starts or waits (behind a load, a job or the OK run), when the
// preview for the loaded image is made, and OK pressed during a load.
#include "IPMHost/ImageSwitching.h"
#include "IPMHost/OkSequence.h"
#include "IPMHost/WindowClosing.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Load = ImageSwitching::Load;
using Step = ImageSwitching::Step;
using AfterJob = ImageSwitching::AfterJob;

// The window's way through one load: started, the preview emptied, the load ended, the
// preview made and the image's settings applied.
void Settle(ImageSwitching& s) {
    ASSERT_EQ(s.StartLoad(false, false), Load::Start);
    s.ResetPreview();
    s.LoadEnded();
    ASSERT_FALSE(s.TakeDeferredLoad());
    ASSERT_TRUE(s.MayPrepare(false));
    ASSERT_TRUE(s.PrepareNow(false));
    s.Prepared();
    ASSERT_TRUE(s.PreviewShown());
    s.SwitchDone();
    s.LoadHandled();
}

// The first image shown, then image `index` of `index` + 1 stepped to and shown.
void ShowSettled(ImageSwitching& s, int index) {
    Settle(s);
    if (index == 0) return;
    ASSERT_EQ(s.StepImage(index, index + 1, true), Step::Switch);
    Settle(s);
    ASSERT_EQ(s.Current(), index);
}

}  // namespace

TEST(ImageSwitching, TheFirstImageLoadsAfterTheFirstActivationOnly) {
    ImageSwitching s;
    EXPECT_TRUE(s.SwitchInProgress()) << "no step before the first image is on screen";
    EXPECT_EQ(s.StepImage(+1, 3, true), Step::None);
    EXPECT_TRUE(s.Activate());
    EXPECT_FALSE(s.Activate());
    ShowSettled(s, 0);
    EXPECT_EQ(s.Current(), 0);
    EXPECT_FALSE(s.SwitchInProgress());
    EXPECT_FALSE(s.Loading());
}

TEST(ImageSwitching, StepsStayInsideTheListAndWaitForTheSwitchUnderWay) {
    struct Case {
        const char* name;
        int from, direction, count;
        bool okIdle;
        Step step;
        int requested;
        bool inProgress;
    };
    const Case cases[] = {
        {"next", 0, +1, 3, true, Step::Switch, 1, true},
        {"previous", 2, -1, 3, true, Step::Switch, 1, true},
        {"before the first", 0, -1, 3, true, Step::None, 0, false},
        {"past the last", 2, +1, 3, true, Step::None, 2, false},
        {"a single image", 0, +1, 1, true, Step::None, 0, false},
        {"during the OK run only the number moves", 1, +1, 3, false, Step::NumberOnly, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageSwitching s;
        ShowSettled(s, c.from);
        EXPECT_EQ(s.StepImage(c.direction, c.count, c.okIdle), c.step);
        EXPECT_EQ(s.Requested(), c.requested);
        EXPECT_EQ(s.Current(), c.from) << "the current image changes only when its load starts";
        EXPECT_EQ(s.SwitchInProgress(), c.inProgress);
        EXPECT_EQ(s.SwitchRequested(), c.step != Step::None);
    }
    // A second step while the first one's image loads is ignored.
    ImageSwitching s;
    ShowSettled(s, 0);
    ASSERT_EQ(s.StepImage(+1, 3, true), Step::Switch);
    ASSERT_EQ(s.StartLoad(false, false), Load::Start);
    EXPECT_EQ(s.StepImage(+1, 3, true), Step::None);
    EXPECT_EQ(s.Requested(), 1);
    EXPECT_EQ(s.Current(), 1);
}

TEST(ImageSwitching, ALoadWaitsForTheLoadTheJobAndTheOkRunAndFollowsOnce) {
    struct Case {
        const char* name;
        bool loading, okBusy, jobBusy;
        Load load;
    };
    const Case cases[] = {
        {"nothing in the way", false, false, false, Load::Start},
        {"another load runs", true, false, false, Load::Wait},
        {"the OK run holds the images", false, true, false, Load::Wait},
        {"a job runs: paused, its end retries", false, false, true, Load::PauseJobsWait},
        {"a load and a job", true, false, true, Load::Wait},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageSwitching s;
        ShowSettled(s, 0);
        s.SetUnreadable(-43);
        ASSERT_EQ(s.StepImage(+1, 3, true), Step::Switch);
        if (c.loading) {
            // Image 1 loads when a later start's list change asks for it again.
            ASSERT_EQ(s.StartLoad(false, false), Load::Start);
            ASSERT_TRUE(s.ImagesRemoved(3));
        }
        EXPECT_EQ(s.StartLoad(c.okBusy, c.jobBusy), c.load);
        if (c.load == Load::Start) {
            EXPECT_TRUE(s.Loading());
            EXPECT_EQ(s.Current(), s.Requested());
            EXPECT_EQ(s.Unreadable(), 0) << "a new load forgets why the last image could not be read";
            continue;
        }
        EXPECT_EQ(s.Unreadable(), c.loading ? 0 : -43);
        // The load that waited follows once, after the load in the way or after the job.
        if (c.loading) {
            s.LoadEnded();
            EXPECT_TRUE(s.TakeDeferredLoad());
        } else {
            EXPECT_EQ(s.JobEnded(!c.okBusy), c.okBusy ? AfterJob::None : AfterJob::ShowImage);
            if (c.okBusy) {
                EXPECT_TRUE(s.TakeDeferredLoad());
            }
        }
        EXPECT_FALSE(s.TakeDeferredLoad());
    }
}

TEST(ImageSwitching, ThePreviewIsMadeOnceAfterTheLoadAndWaitsForTheJob) {
    ImageSwitching s;
    ASSERT_EQ(s.StartLoad(false, false), Load::Start);
    EXPECT_FALSE(s.MayPrepare(false)) << "the loader still writes the record";
    s.LoadEnded();
    EXPECT_FALSE(s.MayPrepare(true)) << "not during the OK run";
    ASSERT_TRUE(s.MayPrepare(false));
    EXPECT_FALSE(s.PrepareNow(true));  // a job runs: its end comes back
    EXPECT_FALSE(s.MayPrepare(false));
    EXPECT_FALSE(s.PreviewShown());
    EXPECT_EQ(s.JobEnded(false), AfterJob::None) << "not while OK runs";
    EXPECT_EQ(s.JobEnded(true), AfterJob::Prepare);
    EXPECT_EQ(s.JobEnded(true), AfterJob::None) << "asked once";
    ASSERT_TRUE(s.MayPrepare(false));
    ASSERT_TRUE(s.PrepareNow(false));
    s.Prepared();
    EXPECT_TRUE(s.PreviewShown());
    EXPECT_FALSE(s.MayPrepare(false)) << "made once";
    s.ResetPreview();
    EXPECT_FALSE(s.PreviewReady());
    EXPECT_TRUE(s.MayPrepare(false));
}

TEST(ImageSwitching, AJobEndContinuesWhatWaitedForIt) {
    struct Case {
        const char* name;
        std::function<void(ImageSwitching&)> arrange;
        bool okIdle;
        AfterJob after;
    };
    const Case cases[] = {
        {"nothing waits", [](ImageSwitching&) {}, true, AfterJob::None},
        {"a step during the OK run", [](ImageSwitching& s) { s.StepImage(+1, 3, false); }, true,
         AfterJob::ShowImage},
        {"the OK run still holds it", [](ImageSwitching& s) { s.StepImage(+1, 3, false); }, false, AfterJob::None},
        {"a load that waited for the job", [](ImageSwitching& s) { s.StartLoad(false, true); }, true,
         AfterJob::ShowImage},
        {"a load runs: its own end continues",
         [](ImageSwitching& s) {
             s.StepImage(+1, 3, true);
             s.StartLoad(false, false);
         },
         true, AfterJob::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageSwitching s;
        ShowSettled(s, 0);
        c.arrange(s);
        EXPECT_EQ(s.JobEnded(c.okIdle), c.after);
    }
}

TEST(ImageSwitching, OkDuringALoadIsTakenWhenTheLoadEnds) {
    ImageSwitching s;
    EXPECT_FALSE(s.DeferOk(false)) << "no load: OK goes ahead";
    ASSERT_EQ(s.StartLoad(false, false), Load::Start);
    EXPECT_FALSE(s.DeferOk(true)) << "an end is pending already: OK does nothing more";
    EXPECT_FALSE(s.TakeOkAfterLoad());
    EXPECT_TRUE(s.DeferOk(false));
    EXPECT_FALSE(s.TakeOkAfterLoad()) << "still loading";
    s.LoadEnded();
    EXPECT_TRUE(s.TakeOkAfterLoad());
    EXPECT_FALSE(s.TakeOkAfterLoad()) << "taken once";
}

TEST(ImageSwitching, ImagesAddedOrRemovedMoveTheRequestedImage) {
    // Added: the first added one is shown, unless a switch to an image that exists is on its way.
    ImageSwitching shown;
    ShowSettled(shown, 0);
    EXPECT_TRUE(shown.ImagesAdded(1, 3));
    EXPECT_EQ(shown.Requested(), 1);
    EXPECT_TRUE(shown.SwitchInProgress());
    EXPECT_FALSE(shown.ImagesAdded(3, 4)) << "already on its way to image 1";
    EXPECT_EQ(shown.Requested(), 1);
    ImageSwitching empty;
    EXPECT_TRUE(empty.ImagesAdded(0, 2)) << "the first start's switch has no image yet";
    EXPECT_EQ(empty.Requested(), 0);
    EXPECT_FALSE(empty.ImagesAdded(2, 3));

    // Removed: the requested image stays when it is still in the list, else the last one.
    struct Case {
        const char* name;
        int requested, newCount;
        bool left;
        int after;
    };
    const Case cases[] = {
        {"an image before the shown one", 1, 2, true, 1},
        {"the last image was shown", 2, 2, true, 1},
        {"no image left", 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageSwitching s;
        ShowSettled(s, c.requested);
        s.SetUnreadable(-43);
        EXPECT_EQ(s.ImagesRemoved(c.newCount), c.left);
        EXPECT_EQ(s.Requested(), c.after);
        EXPECT_EQ(s.SwitchInProgress(), c.left);
        EXPECT_EQ(s.Unreadable(), c.left ? -43 : 0) << "no image: no reason";
    }
}

// OK and every close share one end: OK with the layer runs the sequence, and after a
// Cancel that waits for a job OK starts nothing.
TEST(PendingEnd, TheWindowsClosingAndOkSequenceShareOneEnd) {
    WindowClosing layered;
    OkSequence layeredOk(layered.End());
    ASSERT_EQ(layered.RequestOk(false, 1, false), WindowClosing::Action::StartOk);
    EXPECT_TRUE(layeredOk.PressOk());
    EXPECT_EQ(layeredOk.PendingEndCode(), 5103);
    EXPECT_EQ(layeredOk.GetState(), OkSequence::kWaiting);
    EXPECT_FALSE(layeredOk.PressOk());

    WindowClosing cancelled;
    OkSequence cancelledOk(cancelled.End());
    ASSERT_EQ(cancelled.RequestClose(false, true), WindowClosing::Action::Defer);
    EXPECT_TRUE(cancelledOk.Closing()) << "no new job starts";
    EXPECT_FALSE(cancelledOk.PressOk());
    EXPECT_EQ(cancelledOk.GetState(), OkSequence::kIdle);
    EXPECT_EQ(cancelledOk.OnJobDone(true, OkSequence::kJobEnded, false), OkSequence::Action::None) << "the close is WindowClosing's";
    EXPECT_EQ(cancelled.OkState(), 0);
}
