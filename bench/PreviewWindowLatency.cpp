// How long a slider move takes to reach the screen: a 6000 x 4000 image at fit in a
// 1600 x 1000 preview (1:4, 24 tiles), sources filled, a per-pixel tone curve as the filter,
// filled by the job queue's worker. Each run invalidates the filtered buffers as a slider
// move does and pumps events until every visible tile has finished its pass and the window
// has painted. Needs a display: run it under xvfb-run (see bench/CMakeLists.txt).
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <chrono>
#include <cstdio>

#include "core/NotificationEvent.h"
#include "preview/FilterThreadManager.h"
#include "preview/ImageBufferSet.h"
#include "preview/Preview.h"
#include "preview/PreviewBufferFiltered.h"
#include "../tests/preview/PreviewTestSupport.h"
#include "support/GuiBenchMain.h"

namespace {

// A tone curve: out = table[in], the table rebuilt from the "slider" before each fill.
class CurveFilter : public tlv::test::OffsetFilter {
public:
    using OffsetFilter::OffsetFilter;
    int FillBuffer(PreviewBufferFiltered* buffer, FilterData*) override {
        unsigned char table[256];
        const int lift = offset.load();
        for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(std::min(255, i + lift * (255 - i) / 255));
        PreviewBuffer* source = buffer->GetSource();
        unsigned char *src = nullptr, *dst = nullptr;
        int sp, sr, spl, dp, dr, dpl;
        if (!source->GetData(buffer->GetRect(), buffer->GetScale(), &src, &sp, &sr, &spl)) return 2;
        if (!buffer->GetData(buffer->GetRect(), buffer->GetScale(), &dst, &dp, &dr, &dpl)) return 3;
        const wxRect s = buffer->GetScaledRect();
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                for (int c = 0; c < 3; ++c) dst[y * dr + x * dp + c * dpl] = table[src[y * sr + x * sp + c * spl]];
        return 0;
    }
};

struct Owner : wxEvtHandler {
    Owner() {
        Bind(EVT_NOTIFICATION, [this](NotificationEvent& e) {
            if (manager && e.GetId() == kNotifyFilterJobDone)
                manager->OnJobDone(static_cast<PreviewBuffer*>(e.GetClientData()), true);
        });
    }
    FilterThreadManager* manager = nullptr;
};

bool Pump(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        // The worker's job-done events are queued to the owner: deliver them too.
        wxTheApp->ProcessPendingEvents();
        if (wxTheApp->Pending()) wxTheApp->Dispatch();
        else wxTheApp->ProcessIdle();
    }
    return true;
}

void BM_SliderMoveToLastTile(benchmark::State& state) {
    tlv::test::PlaneHost host(6000, 4000, kModeRGB);
    for (int c = 0; c < 3; ++c) host.Fill(c, [c](int x, int y) { return unsigned((x / 7 + y / 5 + c * 40) % 256); });
    CurveFilter filter(6000, 4000, kModeRGB);
    Owner owner;
    FilterThreadManager manager(kNotifyFilterJobDone, &owner);
    owner.manager = &manager;
    ImageBufferSet set(&host.record, nullptr, &filter, 16, &manager);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "latency", wxPoint(0, 0), wxSize(1600, 1000));
    auto* preview = new Preview(frame, wxID_ANY, 0, 0, 1, &host.record, nullptr, &filter, nullptr, &set, &manager,
                                nullptr, 0, wxDefaultPosition, frame->GetClientSize(), false, 1, false, 0, nullptr);
    frame->Show();
    int paints = 0;
    preview->Bind(wxEVT_PAINT, [&](wxPaintEvent& e) {
        ++paints;
        e.Skip();
    });
    auto settled = [&] {
        if (manager.IsBusy() || manager.GetQueueLength() > 0) return false;
        for (const auto& t : preview->GetTiles())
            if (t->IsRendering()) return false;
        return true;
    };
    Pump(settled);
    int lift = 0;
    for (auto _ : state) {
        filter.offset = (lift = (lift + 37) % 200);
        const auto start = std::chrono::steady_clock::now();
        set.InvalidateFiltered();
        preview->InvalidateFilteredBuffers(true);
        Pump(settled);
        const int before = paints;
        preview->Update();
        Pump([&] { return paints > before || !preview->IsShownOnScreen(); });
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    int num = 0, den = 0;
    preview->GetZoom(&num, &den);
    state.counters["den"] = den;
    state.counters["tiles"] = static_cast<double>(preview->GetTiles().size());
    // At once, not at idle time: the preview refers to the buffer set and manager above.
    delete frame;
}
BENCHMARK(BM_SliderMoveToLastTile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20)
    ->Repetitions(1);

}  // namespace

int main(int argc, char** argv) {
    tlv::bench::GuiBenchSetup setup;
    setup.buildSkins = false;
    setup.activeLoop = true;
    return tlv::bench::RunGuiBenchmarks(argc, argv, setup);
}
