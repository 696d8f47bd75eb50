// Blurred-copy filters on hosts whose image services fail: the failure is the status and
// the destination keeps every sample.
#pragma once

#include "filters/FilterHarness.h"

inline ImageBuffer* NoWorkBuffer(ImageBuffer*, const TileRect*) { return nullptr; }
// Reports a status different from IPM_NO_MEMORY, so the two failures can't be mistaken for each
// other.
inline int FailingBlur(ImageBuffer*, ImageBuffer*, double, const TileRect*) { return IPM_UNSUPPORTED_DEPTH; }

inline void ExpectWorkCopyFailuresReported(const char* classId) {
    const struct {
        const char* name;
        bool noBuffer;
        // A null buffer carries no status, so the filter has to supply IPM_NO_MEMORY itself, while
        // the blur's own status must come through unchanged.
        int status;
    } kHosts[] = {{"no work buffer", true, IPM_NO_MEMORY}, {"the blur fails", false, IPM_UNSUPPORTED_DEPTH}};
    for (const auto& h : kHosts)
        for (ImplementationLevel level : {kImplAnsiC, kImplSse, kImplSse2}) {
            SCOPED_TRACE(h.name);
            FilterUnderTest f(classId);
            // Works on a copy: the host's original table stays as it was, and the services not
            // replaced keep working.
            ImageServicesTable table = *f.Host()->images;
            if (h.noBuffer) table.createbuffer = NoWorkBuffer;
            else table.boxblur = FailingBlur;
            f.Host()->images = &table;
            RowSplitFixture fx(1);
            fx.source.FillWorking({400, 800, 1600});
            EXPECT_EQ(f.Render(fx.source, fx.result, fx.kRect, level), h.status);
            // Compares the whole destination, not only kRect, so a stray write outside the request
            // fails too.
            EXPECT_EQ(fx.result.Samples(), fx.expected.Samples());
        }
}
