// The picture the filter adapter makes of a whole image in one piece, without any window:
// the reference that written results (the OK run's, the real program's) are held against.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "controls/ColourConverter.h"
#include "core/DynamicParameters.h"
#include "filter_host/FullSizeRenderService.h"
#include "filter_interface/FilterRegistry.h"
#include "platform/ImageFixtures.h"
#include "preview/PreviewTestSupport.h"

namespace tlv::test {

// `original` rendered with `params` (its "SelectedFilter" and values) and the same prepare as
// the OK run, through a record serving the picture; interleaved in the original's layout,
// grey averaged from the three results as the OK run does.
inline fixtures::Pixels HeadlessRender(const fixtures::Pixels& original, const DynamicParameters& params) {
    const int planes = original.channels;
    const size_t bps = size_t(original.bytes);
    const int mode = planes == 1 ? (bps == 2 ? 10 : 1) : (bps == 2 ? 11 : 3);
    PlaneHost host(original.width, original.height, mode);
    const size_t rowBytes = (size_t(original.width) * bps + 15) / 16 * 16;
    const size_t planeBytes = rowBytes * size_t(original.height);
    // Planes start 16-byte aligned, as the host's buffers do.
    std::vector<uint8_t> memory(planeBytes * size_t(planes) + 15);
    uint8_t* data = memory.data() + (16 - reinterpret_cast<uintptr_t>(memory.data()) % 16) % 16;
    for (int y = 0; y < original.height; ++y)
        for (int x = 0; x < original.width; ++x)
            for (int c = 0; c < planes; ++c) {
                const uint8_t* s = original.Row(y) + (size_t(x) * size_t(planes) + size_t(c)) * bps;
                std::memcpy(data + size_t(c) * planeBytes + size_t(y) * rowBytes + size_t(x) * bps, s, bps);
                host.Set(x, y, c, bps == 1 ? unsigned(*s) : unsigned(s[0] | s[1] << 8));
            }
    const RenderSource source{data, rowBytes, planes == 1 ? 0 : planeBytes, original.width, original.height,
                              original.bytes};
    FilterTileRenderer r(GetModuleTable(), std::string(params.GetString("SelectedFilter").utf8_str()), params,
                         wxSize(original.width, original.height), mode);
    ColourConverterSimple converter;
    EXPECT_TRUE(r.Prepare(&host.record, planes == 1 ? &converter : nullptr));
    r.SetSource(source);
    std::vector<uint8_t> out(3 * planeBytes + 15);
    uint8_t* o = out.data() + (16 - reinterpret_cast<uintptr_t>(out.data()) % 16) % 16;
    EXPECT_EQ(r.Render({0, 0, original.width, original.height}, o, rowBytes, planeBytes), 0);
    fixtures::Pixels result = original;
    for (int y = 0; y < original.height; ++y)
        for (int x = 0; x < original.width; ++x) {
            unsigned v[3];
            for (int c = 0; c < 3; ++c) {
                const uint8_t* s = o + size_t(c) * planeBytes + size_t(y) * rowBytes + size_t(x) * bps;
                v[c] = bps == 1 ? *s : unsigned(s[0] | s[1] << 8);
            }
            for (int c = 0; c < planes; ++c) {
                const unsigned value = planes == 1 ? (v[0] + v[1] + v[2]) / 3 : v[c];
                uint8_t* d = result.data.data() + size_t(y) * original.Stride() + (size_t(x) * size_t(planes) + size_t(c)) * bps;
                if (bps == 1) {
                    *d = uint8_t(value);
                } else {
                    const uint16_t w = uint16_t(value);
                    std::memcpy(d, &w, 2);
                }
            }
        }
    return result;
}

}  // namespace tlv::test
