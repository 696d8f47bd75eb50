// The preview's worker renders real filters on work memory its pool kept from earlier
// fills: the bytes equal a fill on fresh memory. Run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/DynamicControlInterface.h"
#include "core/DynamicParameters.h"
#include "core/NotificationEvent.h"
#include "filter_host/FilterModuleManager.h"
#include "filter_host/IPMFilterObject.h"
#include "preview/FilterThreadManager.h"
#include "preview/ImageBufferSet.h"
#include "preview/PreviewTestSupport.h"
#include "support/PumpUntil.h"

namespace {

using tlv::test::BufferSamples;
using tlv::test::JobOwner;
using tlv::test::PlaneHost;
using tlv::test::PumpUntil;

// A slider the parameter is linked to, so that a change prepares the filter anew.
struct NullControl : DynamicControlInterface {
    void SetValue(const wxString&, int, const void*) override {}
    bool GetValue(const wxString&, int, void*) override { return false; }
    void Enable(bool) override {}
};

TEST(PreviewWorkerMemory, FiltersRenderedOnReusedMemoryGiveTheSameBytes) {
    constexpr int kW = 640, kH = 480;
    PlaneHost host(kW, kH, kModeRGB);
    for (int c = 0; c < 3; ++c)
        host.Fill(c, [c](int x, int y) { return unsigned((x * 5 + y * 3 + c * 70 + (x * y) % 23) % 256); });
    DynamicParametersHostIPM params;
    FilterModuleManager modules(nullptr, &params, wxSize(kW, kH), wxRect(0, 0, kW, kH), 3);
    modules.LoadFilterModule("", true);
    JobOwner owner;
    FilterThreadManager manager(kNotifyFilterJobDone, &owner);
    owner.manager = &manager;
    manager.SetRunning(true);
    NullControl slider;
    // Filters whose fills take work buffers, blur rings and tone maps from the pool.
    for (const char* id : {"tlv3::BleachBypass", "tlv3::GlamourGlow", "tlv3::TonalContrast", "tlv3::VignetteBlur"}) {
        SCOPED_TRACE(id);
        IPMFilterObject* filter = modules.GetFilterObject(id);
        ASSERT_NE(filter, nullptr);
        filter->SetImageSize(wxSize(kW, kH));
        filter->SetRegion(wxRect(0, 0, kW, kH));
        filter->SelectPixelType(kModeRGB);
        const wxString sliderName = wxString(id) + ".slider1val";
        params.SetInt(sliderName, 0, false);
        params.BindControl(sliderName, &slider, false);
        ImageBufferSet set(&host.record, nullptr, filter, 2, &manager);
        PreviewBuffer* worked = set.GetFilteredBuffer();
        ASSERT_NE(worked, nullptr);
        // Two rounds with other settings: the second finds the first's memory in the pool,
        // written with other values.
        for (int value : {80, -30}) {
            SCOPED_TRACE(value);
            params.SetInt(sliderName, value, false);
            const int generation = filter->GetPrepareGeneration();
            manager.SettleJobInFlight();
            ASSERT_EQ(filter->PrepareImage(set.GetSourceBuffer(), 0), IPM_OK);
            ASSERT_GT(filter->GetPrepareGeneration(), generation);  // the worker filters anew
            set.InvalidateFiltered();
            manager.SetLowResBuffer(nullptr);
            manager.Enqueue(worked);
            manager.ScheduleNext();
            ASSERT_TRUE(PumpUntil([&] { return worked->IsReady() && !manager.IsBusy(); }));
            EXPECT_GT(manager.GetKeptWorkMemory(), 0u);
            // The same filter on fresh memory, on this thread (no pool bound here).
            ImageBufferSet fresh(&host.record, nullptr, filter, 2, nullptr);
            EXPECT_EQ(BufferSamples(worked), BufferSamples(fresh.GetFilteredBuffer()));
        }
    }
}

}  // namespace
