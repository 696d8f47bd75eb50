// The full-size render service: its tile grid, and the same bytes whatever the number of
// workers, for every filter of the module.
#include <gtest/gtest.h>

#include <sched.h>

#include <cctype>
#include <cstdint>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "controls/ColourConverter.h"
#include "core/DynamicParameters.h"
#include "core/ThreadStart.h"
#include "filter_host/FullSizeRenderService.h"
#include "filter_interface/FilterRegistry.h"
#include "preview/ImageBufferSet.h"
#include "preview/PreviewTestSupport.h"
#include "support/RefuseAllocations.h"

namespace {

TEST(TileGridTest, TilesOfAtMost1024WithWidthsOnMultiplesOf16) {
    struct Case {
        int w, h;
        int columns, rows, tileW, tileH;
        std::vector<int> widths;  // of the first row
    };
    const Case cases[] = {
        {3000, 2000, 3, 2, 1008, 1000, {1008, 1008, 984}},
        {1025, 700, 2, 1, 528, 700, {528, 497}},
        {2049, 1, 3, 1, 688, 1, {688, 688, 673}},
        {1024, 1024, 1, 1, 1024, 1024, {1024}},
        {6000, 4000, 6, 4, 1008, 1000, {1008, 1008, 1008, 1008, 1008, 960}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        const TileGrid g = MakeTileGrid(c.w, c.h);
        EXPECT_EQ(g.columns, c.columns);
        EXPECT_EQ(g.rows, c.rows);
        EXPECT_EQ(g.tileWidth, c.tileW);
        EXPECT_EQ(g.tileHeight, c.tileH);
        std::vector<int> widths;
        long covered = 0;
        for (int i = 0; i < g.Count(); ++i) {
            const TileRect t = g.Tile(i, c.w, c.h);
            if (i < g.columns) widths.push_back(t.w);
            EXPECT_LE(t.w, 1024);
            EXPECT_LE(t.h, 1024);
            covered += long(t.w) * t.h;
        }
        EXPECT_EQ(widths, c.widths);
        EXPECT_EQ(covered, long(c.w) * c.h) << "the tiles cover the image once";
    }
    EXPECT_EQ(MakeTileGrid(0, 5).Count(), 0);
}

TEST(TileGridTest, SourceRectanglesStartOnMultiplesOf16AndKeepTheirRightEdge) {
    EXPECT_EQ(AlignSourceRect({37, 3, 100, 9}), (TileRect{32, 3, 105, 9}));
    EXPECT_EQ(AlignSourceRect({-5, 0, 100, 9}), (TileRect{0, 0, 95, 9}));
    EXPECT_EQ(AlignSourceRect({48, 0, 10, 1}), (TileRect{48, 0, 10, 1}));
}

// Planar test pictures: a busy pattern in every plane, so no filter renders flat. The
// same picture is served through a host record, for the filters' prepare.
struct Planes {
    Planes(int w, int h, int bps, bool grey)
        : width(w), height(h), bytes(bps), host(w, h, grey ? (bps == 2 ? 10 : 1) : (bps == 2 ? 11 : 3)) {
        rowBytes = (size_t(w) * size_t(bps) + 15) / 16 * 16;
        planeBytes = rowBytes * size_t(h);
        const int planes = grey ? 1 : 3;
        memory.reset(new uint8_t[planeBytes * size_t(planes) + 15]);
        data = memory.get() + (16 - reinterpret_cast<uintptr_t>(memory.get()) % 16) % 16;
        uint32_t seed = 12345;
        for (int p = 0; p < planes; ++p)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    seed = seed * 1103515245u + 12345u;
                    const int ramp = (x * (7 + 5 * p) + y * 97) % 1024;
                    const int v = (ramp + int(seed >> 24) % 64) * 64;  // 0 .. 69568, held below
                    const int s16 = v > 65535 ? 65535 : v;
                    uint8_t* at = data + size_t(p) * planeBytes + size_t(y) * rowBytes + size_t(x) * size_t(bps);
                    if (bps == 1)
                        *at = uint8_t(s16 >> 8);
                    else
                        std::memcpy(at, &s16, 2);
                    host.Set(x, y, p, bps == 1 ? unsigned(s16 >> 8) : unsigned(s16));
                }
        source = RenderSource{data, rowBytes, grey ? 0 : planeBytes, w, h, bps};
    }
    int width, height, bytes;
    size_t rowBytes = 0, planeBytes = 0;
    std::unique_ptr<uint8_t[]> memory;
    uint8_t* data = nullptr;
    RenderSource source;
    tlv::test::PlaneHost host;
    ColourConverterSimple converter;
};

// Every tile's planes, in grid order, as one byte string (statuses included), rendered by
// `service` (its memory as earlier renders left it).
std::vector<uint8_t> RenderWith(FullSizeRenderService& service, const std::string& classId,
                                const DynamicParameters& params, Planes& picture, int* tiles = nullptr) {
    const RenderSource& source = picture.source;
    std::vector<uint8_t> out;
    EXPECT_TRUE(service.Start(GetModuleTable(), classId, params, source, &picture.host.record,
                              source.planeBytes == 0 ? &picture.converter : nullptr));
    FinishedTile t;
    int n = 0;
    while (service.Next(&t)) {
        EXPECT_EQ(t.index, n++);
        EXPECT_EQ(t.status, 0) << classId << " tile " << t.index;
        const size_t rowLength = size_t(t.rect.w) * size_t(source.bytesPerSample);
        for (int p = 0; p < 3; ++p)
            for (int y = 0; y < t.rect.h; ++y) {
                const uint8_t* row = t.data + size_t(p) * t.planeBytes + size_t(y) * t.rowBytes;
                out.insert(out.end(), row, row + rowLength);
            }
    }
    if (tiles) *tiles = n;
    return out;
}

std::vector<uint8_t> RenderAll(int workers, const std::string& classId, const DynamicParameters& params,
                               Planes& picture, int* tiles = nullptr) {
    FullSizeRenderService service(workers);
    return RenderWith(service, classId, params, picture, tiles);
}

std::vector<std::string> FilterIds() {
    std::vector<std::string> ids;
    for (const FilterRegistryNode* n = GetModuleTable()->getinfo()->head; n != nullptr; n = n->next)
        ids.push_back(n->classId);
    return ids;
}

const FilterRegistryNode* RegistryNode(const std::string& id) {
    for (const FilterRegistryNode* n = GetModuleTable()->getinfo()->head; n != nullptr; n = n->next)
        if (id == n->classId) return n;
    return nullptr;
}

void AddControlPoints(DynamicParameters& p, const std::string& id) {
    const wxString f = wxString::FromUTF8(id) + ".";
    p.SetInt(f + "SliderBaseEffect", 30, false);
    p.SetInt(f + "ControlPointCount", 2, false);
    const struct {
        wxPoint pos;
        double size;
        int opacity;
    } points[] = {{{300, 10}, 0.3, 100}, {{1900, 4}, 0.5, 60}};
    for (int i = 0; i < 2; ++i) {
        const wxString n = f + wxString::Format("ControlPoint[%d].", i);
        p.SetString(n + "type", "selection", false);
        p.SetPoint(n + "pos", points[i].pos, false);
        p.SetDouble(n + "size", points[i].size, false);
        p.SetInt(n + "opacity", points[i].opacity, false);
    }
}

// Every filter, its defaults and a changed set, at both depths, with and without control
// points: one worker and several give the same bytes. The picture is three tiles wide. One
// test per filter, so that each stays short on a slow machine under the thread sanitizer.
class EveryFilter : public testing::TestWithParam<std::string> {};

TEST(FullSizeRenderServiceTest, TheModuleHasEveryFilter) { EXPECT_EQ(FilterIds().size(), 52u); }

TEST_P(EveryFilter, RendersTheSameBytesOnOneAndOnSeveralWorkers) {
    const std::string& id = GetParam();
    const FilterRegistryNode* node = RegistryNode(id);
    ASSERT_NE(node, nullptr);
    for (int bps : {1, 2}) {
        Planes picture(2100, 16, bps, false);
        for (int variant = 0; variant < 4; ++variant) {
            SCOPED_TRACE("depth " + std::to_string(bps) + " variant " + std::to_string(variant));
            DynamicParametersHostIPM params;
            if (variant & 1)  // one changed set: every integer of the table a third of the way
                for (const ParamInfo& pi : node->params)
                    params.SetInt(wxString::FromUTF8(id) + "." + pi.name,
                                  static_cast<int>(pi.min + (std::int64_t{pi.max} - pi.min) / 3), false);
            if (variant & 2) AddControlPoints(params, id);
            int tiles = 0;
            const std::vector<uint8_t> one = RenderAll(1, id, params, picture, &tiles);
            EXPECT_EQ(tiles, 3);
            const std::vector<uint8_t> many = RenderAll(4, id, params, picture);
            ASSERT_EQ(one.size(), many.size());
            EXPECT_TRUE(one == many) << "the bytes depend on the number of workers";
        }
    }
}

// The filters are listed when the tests are, after the module registered them.
INSTANTIATE_TEST_SUITE_P(FullSizeRenderServiceTest, EveryFilter, testing::ValuesIn(FilterIds()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name;
                             for (const char c : info.param.substr(info.param.rfind(':') + 1))
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             return name;
                         });

// The workers keep their work memory from one render to the next: a filter rendered after
// another, on memory the other left written, gives the bytes of a fresh service.
TEST(FullSizeRenderServiceTest, ReusedWorkMemoryLeavesNoTrace) {
    const std::vector<std::string> ids = FilterIds();
    Planes picture(2100, 16, 2, false);
    FullSizeRenderService service(2);
    DynamicParametersHostIPM params;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(ids[i]);
        const std::vector<uint8_t> fresh = RenderAll(2, ids[i], params, picture);
        (void)RenderWith(service, ids[(i + 1) % ids.size()], params, picture);
        EXPECT_TRUE(RenderWith(service, ids[i], params, picture) == fresh);
    }
}

// The mask works on the tiles: a base effect of 0 and a point of 0 % give the source back;
// a 100 % point brings the effect back near itself only.
TEST(FullSizeRenderServiceTest, ControlPointsLimitTheEffectOnEveryTile) {
    const std::string id = "tlv3::ContrastOnly";
    Planes picture(2100, 40, 1, false);
    DynamicParametersHostIPM plain;
    plain.SetInt(wxString::FromUTF8(id) + ".slider1val", 80, false);
    const std::vector<uint8_t> full = RenderAll(3, id, plain, picture);

    DynamicParametersHostIPM none;
    none.SetInt(wxString::FromUTF8(id) + ".slider1val", 80, false);
    none.SetInt(wxString::FromUTF8(id) + ".SliderBaseEffect", 0, false);
    none.SetInt(wxString::FromUTF8(id) + ".ControlPointCount", 1, false);
    none.SetPoint(wxString::FromUTF8(id) + ".ControlPoint[0].pos", wxPoint(1000, 20), false);
    none.SetDouble(wxString::FromUTF8(id) + ".ControlPoint[0].size", 0.2, false);
    none.SetInt(wxString::FromUTF8(id) + ".ControlPoint[0].opacity", 0, false);
    const std::vector<uint8_t> untouched = RenderAll(3, id, none, picture);
    // The source in the same order: tiles of 704 wide, three planes each.
    std::vector<uint8_t> source;
    const TileGrid g = MakeTileGrid(2100, 40);
    for (int i = 0; i < g.Count(); ++i) {
        const TileRect t = g.Tile(i, 2100, 40);
        for (int p = 0; p < 3; ++p)
            for (int y = 0; y < t.h; ++y) {
                const uint8_t* row = picture.data + size_t(p) * picture.planeBytes + size_t(y) * picture.rowBytes + t.x;
                source.insert(source.end(), row, row + t.w);
            }
    }
    EXPECT_TRUE(untouched == source) << "base 0 and a 0 % point leave the picture as it was";
    EXPECT_FALSE(full == source) << "the filter itself changes the picture";

    none.SetInt(wxString::FromUTF8(id) + ".ControlPoint[0].opacity", 100, false);
    const std::vector<uint8_t> spot = RenderAll(3, id, none, picture);
    // Near the point (x 1000 lies in the second tile) the effect shows, far left it does not.
    const size_t tile0 = size_t(704) * 40 * 3;
    const size_t near = tile0 + 20 * 704 + (1000 - 704);
    EXPECT_NE(spot[near], source[near]);
    EXPECT_EQ(spot[20 * 704 + 2], source[20 * 704 + 2]);
}

// The full-size render prepares its filters without rendering the scaled picture the
// preview shows: every filter, at both depths and in grey, with and without a changed set
// and control points, renders the bytes it renders after the preview's prepare.
TEST(FullSizeRenderServiceTest, PreparingWithoutThePreviewGivesThePreviewsBytes) {
    const std::vector<std::string> ids = FilterIds();
    struct Depth {
        int bps;
        bool grey;
    };
    for (const Depth d : {Depth{1, false}, Depth{2, false}, Depth{1, true}}) {
        Planes picture(700, 90, d.bps, d.grey);
        const int mode = d.grey ? (d.bps == 2 ? 10 : 1) : (d.bps == 2 ? 11 : 3);
        ColourConverter* converter = d.grey ? &picture.converter : nullptr;
        const size_t rowBytes = (size_t(700) * size_t(d.bps) + 15) / 16 * 16, planeBytes = rowBytes * 90;
        for (const std::string& id : ids) {
            const FilterRegistryNode* node = RegistryNode(id);
            ASSERT_NE(node, nullptr);
            for (int variant = 0; variant < 4; ++variant) {
                SCOPED_TRACE(id + " depth " + std::to_string(d.bps) + (d.grey ? " grey" : "") + " variant " +
                             std::to_string(variant));
                DynamicParametersHostIPM params;
                if (variant & 1)
                    for (const ParamInfo& pi : node->params)
                        params.SetInt(wxString::FromUTF8(id) + "." + pi.name,
                                      static_cast<int>(pi.min + (std::int64_t{pi.max} - pi.min) / 3), false);
                if (variant & 2) {
                    const wxString f = wxString::FromUTF8(id) + ".";
                    params.SetInt(f + "SliderBaseEffect", 30, false);
                    params.SetInt(f + "ControlPointCount", 1, false);
                    params.SetPoint(f + "ControlPoint[0].pos", wxPoint(350, 40), false);
                    params.SetDouble(f + "ControlPoint[0].size", 0.3, false);
                    params.SetInt(f + "ControlPoint[0].opacity", 100, false);
                }
                std::vector<uint8_t> out[2];
                for (int way = 0; way < 2; ++way) {
                    FilterTileRenderer r(GetModuleTable(), id, params, wxSize(700, 90), mode);
                    ASSERT_TRUE(r.Valid());
                    if (way == 0) {
                        ImageBufferSet set(&picture.host.record, converter, r.Adapter(), 8, nullptr);
                        set.PrepareFilter();
                        ASSERT_GT(r.Adapter()->GetPrepareGeneration(), 0);
                    } else {
                        ASSERT_TRUE(r.Prepare(&picture.host.record, converter));
                    }
                    r.SetSource(picture.source);
                    out[way].assign(3 * planeBytes + 15, 0);
                    uint8_t* o = out[way].data() + (16 - reinterpret_cast<uintptr_t>(out[way].data()) % 16) % 16;
                    EXPECT_EQ(r.Render({0, 0, 700, 90}, o, rowBytes, planeBytes), 0);
                }
                EXPECT_TRUE(out[0] == out[1]) << "the prepare without the preview changed the picture";
            }
        }
    }
}

// The merge of three planes into rows: the SSSE3 form gives the plain loop's bytes at both
// depths, for lengths around its 48-byte blocks.
TEST(FullSizeRenderServiceTest, FastMergeGivesThePlainMergesBytes) {
    uint32_t seed = 5;
    for (int bytes : {1, 2})
        for (int n : {0, 1, 7, 8, 15, 16, 17, 33, 1000, 1003}) {
            SCOPED_TRACE(std::to_string(n) + " samples of " + std::to_string(bytes));
            std::vector<uint8_t> planes(3 * size_t(n) * size_t(bytes) + 1);
            for (uint8_t& v : planes) v = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
            const uint8_t* r = planes.data();
            const uint8_t* g = r + size_t(n) * size_t(bytes);
            const uint8_t* b = g + size_t(n) * size_t(bytes);
            std::vector<uint8_t> fast(3 * size_t(n) * size_t(bytes) + 1, 0xEE), plain(fast);
            MergeRgb(r, g, b, bytes, n, fast.data());
            MergeRgb(r, g, b, bytes, n, plain.data(), true);
            EXPECT_TRUE(fast == plain);
            EXPECT_EQ(fast.back(), 0xEE) << "written past the row";
            for (int x = 0; x < n; ++x)  // the plain loop itself: R, G, B of each pixel in turn
                for (int k = 0; k < bytes; ++k) {
                    const size_t at = size_t(x) * size_t(bytes) + size_t(k);
                    ASSERT_EQ(plain[3 * size_t(x) * size_t(bytes) + size_t(k)], r[at]);
                    ASSERT_EQ(plain[(3 * size_t(x) + 1) * size_t(bytes) + size_t(k)], g[at]);
                    ASSERT_EQ(plain[(3 * size_t(x) + 2) * size_t(bytes) + size_t(k)], b[at]);
                }
        }
}

// Tiles written into an interleaved picture by the workers: the same bytes as the planes
// the tiles hand back, grey as the planes' average, every pixel written once, and the
// tiles handed back carry no planes.
TEST(FullSizeRenderServiceTest, TilesWrittenIntoAPictureEqualTheTilesPlanes) {
    struct Depth {
        int bps;
        bool grey;
    };
    for (const Depth d : {Depth{1, false}, Depth{2, false}, Depth{1, true}, Depth{2, true}}) {
        SCOPED_TRACE(std::to_string(d.bps) + (d.grey ? " grey" : " rgb"));
        Planes picture(2100, 1030, d.bps, d.grey);  // 3 x 2 tiles
        DynamicParametersHostIPM params;
        params.SetInt("tlv3::ContrastOnly.slider1val", 80, false);
        AddControlPoints(params, "tlv3::ContrastOnly");
        const std::vector<uint8_t> tiles = RenderAll(1, "tlv3::ContrastOnly", params, picture);

        const int channels = d.grey ? 1 : 3;
        InterleavedTarget target;
        target.channels = channels;
        target.stride = size_t(2100) * size_t(channels) * size_t(d.bps) + 7;
        std::vector<uint8_t> result(target.stride * 1030, 0xA5);
        target.pixels = result.data();
        FullSizeRenderService service(4);
        ASSERT_TRUE(service.Start(GetModuleTable(), "tlv3::ContrastOnly", params, picture.source, &picture.host.record,
                                  d.grey ? &picture.converter : nullptr, &target));
        FinishedTile t;
        int n = 0;
        while (service.Next(&t)) {
            EXPECT_EQ(t.index, n++);
            EXPECT_EQ(t.status, 0);
            EXPECT_EQ(t.data, nullptr);
        }
        ASSERT_EQ(n, 6);
        // The expected picture from the planes of the tiles, in grid order.
        std::vector<uint8_t> expected(result.size(), 0xA5);
        const TileGrid g = MakeTileGrid(2100, 1030);
        const size_t bps = size_t(d.bps);
        size_t at = 0;
        for (int i = 0; i < g.Count(); ++i) {
            const TileRect r = g.Tile(i, 2100, 1030);
            const size_t plane = size_t(r.w) * size_t(r.h) * bps;
            for (int y = 0; y < r.h; ++y)
                for (int x = 0; x < r.w; ++x) {
                    unsigned v[3];
                    for (int p = 0; p < 3; ++p) {
                        const uint8_t* s = &tiles[at + size_t(p) * plane + (size_t(y) * size_t(r.w) + size_t(x)) * bps];
                        v[p] = bps == 1 ? *s : unsigned(s[0] | s[1] << 8);
                    }
                    for (int c = 0; c < channels; ++c) {
                        const unsigned value = channels == 1 ? (v[0] + v[1] + v[2]) / 3 : v[c];
                        uint8_t* o = &expected[size_t(r.y + y) * target.stride +
                                               (size_t(r.x + x) * size_t(channels) + size_t(c)) * bps];
                        o[0] = uint8_t(value);
                        if (bps == 2) o[1] = uint8_t(value >> 8);
                    }
                }
            at += 3 * plane;
        }
        EXPECT_TRUE(result == expected);
    }
}

// Another thread may follow the render row by row: the rows WaitRows answers for are
// final in the target when it returns, whatever the caller has taken; an abandoned render
// answers -1.
TEST(FullSizeRenderServiceTest, RowsAreFinalOnceWaitRowsAnswersForThem) {
    Planes picture(2100, 2100, 1, false);  // 3 x 3 tiles
    DynamicParametersHostIPM params;
    params.SetInt("tlv3::ContrastOnly.slider1val", 80, false);
    InterleavedTarget target;
    target.stride = size_t(2100) * 3;
    std::vector<uint8_t> reference(target.stride * 2100), result(reference.size());
    {
        target.pixels = reference.data();
        FullSizeRenderService service(1);
        ASSERT_TRUE(service.Start(GetModuleTable(), "tlv3::ContrastOnly", params, picture.source, &picture.host.record,
                                  nullptr, &target));
        EXPECT_EQ(service.WaitRows(2100), 2100);
    }
    target.pixels = result.data();
    FullSizeRenderService service(3);
    ASSERT_TRUE(service.Start(GetModuleTable(), "tlv3::ContrastOnly", params, picture.source, &picture.host.record,
                              nullptr, &target));
    std::vector<int> answers;
    bool rowsFinal = true;
    std::thread follower([&] {
        for (int rows = 1; rows <= 2100;) {
            const int whole = service.WaitRows(rows);
            answers.push_back(whole);
            if (whole < rows) return;
            rowsFinal = rowsFinal && std::equal(result.begin(), result.begin() + long(size_t(whole) * target.stride),
                                                reference.begin());
            rows = whole + 1;
        }
    });
    FinishedTile t;
    while (service.Next(&t)) EXPECT_EQ(t.status, 0);
    follower.join();
    EXPECT_TRUE(rowsFinal);
    ASSERT_FALSE(answers.empty());
    EXPECT_EQ(answers.back(), 2100);
    for (int whole : answers) EXPECT_EQ(whole % 700, 0) << "whole tile rows only";
    service.Finish();
    EXPECT_EQ(service.WaitRows(1), -1);
}

TEST(FullSizeRenderServiceTest, GreyPlaneIsReadAsThreeEqualPlanes) {
    Planes grey(1100, 20, 2, true);
    DynamicParametersHostIPM params;
    const std::vector<uint8_t> one = RenderAll(1, "tlv3::ContrastOnly", params, grey);
    const std::vector<uint8_t> many = RenderAll(2, "tlv3::ContrastOnly", params, grey);
    EXPECT_TRUE(one == many);
    // ContrastOnly treats the channels alike: the grey plane read three times gives three
    // equal output planes in every tile.
    const TileGrid g = MakeTileGrid(1100, 20);
    size_t at = 0;
    for (int i = 0; i < g.Count(); ++i) {
        const TileRect t = g.Tile(i, 1100, 20);
        const size_t plane = size_t(t.w) * size_t(t.h) * 2;
        EXPECT_TRUE(std::equal(one.begin() + long(at), one.begin() + long(at + plane), one.begin() + long(at + plane)));
        EXPECT_TRUE(std::equal(one.begin() + long(at), one.begin() + long(at + plane), one.begin() + long(at + 2 * plane)));
        at += 3 * plane;
    }
    EXPECT_EQ(at, one.size());
}

// Three tiles on three workers: the workers that make their own filters are turned back
// too, and the service starts cleanly afterwards.
TEST(FullSizeRenderServiceTest, UnknownFilterStartsNothing) {
    Planes picture(2100, 8, 1, false);
    DynamicParametersHostIPM params;
    FullSizeRenderService service(3);
    EXPECT_FALSE(service.Start(GetModuleTable(), "tlv3::NoSuchFilter", params, picture.source, &picture.host.record, nullptr));
    EXPECT_FALSE(service.Start(nullptr, "tlv3::ContrastOnly", params, picture.source, &picture.host.record, nullptr));
    EXPECT_FALSE(service.Start(GetModuleTable(), "tlv3::ContrastOnly", params, picture.source, nullptr, nullptr));
    FinishedTile t;
    EXPECT_FALSE(service.Next(&t));
    int tiles = 0;
    const std::vector<uint8_t> after = RenderWith(service, "tlv3::ContrastOnly", params, picture, &tiles);
    EXPECT_EQ(tiles, 3);
    EXPECT_TRUE(after == RenderAll(1, "tlv3::ContrastOnly", params, picture));
}

// A system out of threads: the workers that started render the same bytes; with none the
// service starts nothing (and the process goes on).
TEST(FullSizeRenderServiceTest, WorkersThatCannotStartLeaveFewerOrNone) {
    Planes picture(2100, 8, 1, false);
    DynamicParametersHostIPM params;
    const std::vector<uint8_t> reference = RenderAll(1, "tlv3::ContrastOnly", params, picture);
    ThreadStartFaults oneOnly;
    oneOnly.allowed = 1;
    FullSizeRenderService fewer(3, &oneOnly);
    EXPECT_TRUE(RenderWith(fewer, "tlv3::ContrastOnly", params, picture) == reference);
    EXPECT_EQ(fewer.Workers(), 1);
    ThreadStartFaults none;
    none.allowed = 0;
    FullSizeRenderService without(3, &none);
    EXPECT_FALSE(without.Start(GetModuleTable(), "tlv3::ContrastOnly", params, picture.source, &picture.host.record,
                               nullptr));
    EXPECT_EQ(without.Workers(), 0);
    FinishedTile t;
    EXPECT_FALSE(without.Next(&t));
}

// Memory a render cannot have (a worker's filter, the image at 1/8 its preparation reads, a
// tile's block or its mask) fails the start, which says it lacked memory, or every tile, each
// with IPM_NO_MEMORY: no exception ends a worker or the caller, and no tile comes back as if
// rendered. Afterwards the same service renders the picture as it did.
TEST(FullSizeRenderServiceTest, MemoryARenderCannotHaveFailsItWithNoMemory) {
    const std::string id = "tlv3::ContrastOnly";
    Planes picture(2100, 800, 1, false);
    DynamicParametersHostIPM params;
    AddControlPoints(params, id);
    const std::vector<uint8_t> reference = RenderAll(3, id, params, picture);
    const struct {
        std::size_t above;
        bool warm;  // the service rendered the picture without points before: its tiles' blocks are kept
    } cases[] = {
        {100, false},      // the start's own records of the tiles
        {300, false},      // the workers' renderers
        {1000, false},     // the filters themselves
        {60000, false},    // the image at 1/8: 263 x 100 x 3 bytes
        {1000000, false},  // the tiles' blocks of 2 MiB
        {100000, true},    // the masks alone: 704 x 800 bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.above);
        FullSizeRenderService service(3);
        if (c.warm) RenderWith(service, id, DynamicParametersHostIPM(), picture);
        const std::size_t above = c.above;
        bool started = false;
        std::vector<int> statuses;
        statuses.reserve(16);
        {
            const tlv::test::RefuseAllocationsAbove refuse(above);
            started = service.Start(GetModuleTable(), id, params, picture.source, &picture.host.record, nullptr);
            FinishedTile t;
            while (service.Next(&t)) statuses.push_back(t.status);
        }
        if (started) {
            EXPECT_EQ(statuses, std::vector<int>(3, IPM_NO_MEMORY));
        } else {
            EXPECT_TRUE(service.LackedMemory());
            EXPECT_TRUE(statuses.empty());
        }
        EXPECT_TRUE(RenderWith(service, id, params, picture) == reference);
        EXPECT_FALSE(service.LackedMemory());
    }
    // Not even a thread's own record: no worker starts, as when the system has no thread.
    FullSizeRenderService none(3);
    bool started = true;
    {
        const tlv::test::RefuseAllocationsAbove refuse(16);
        started = none.Start(GetModuleTable(), id, params, picture.source, &picture.host.record, nullptr);
    }
    EXPECT_FALSE(started);
    EXPECT_EQ(none.Workers(), 0);
}

// "One per core" counts the cores the process may use: held to two of them, it starts two
// workers, not one for every core of the machine.
TEST(FullSizeRenderServiceTest, ByDefaultOneWorkerPerCoreThisProcessMayUse) {
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    std::vector<int> cores;
    for (int c = 0; c < CPU_SETSIZE && cores.size() < 2; ++c)
        if (CPU_ISSET(c, &before)) cores.push_back(c);
    cpu_set_t held;
    CPU_ZERO(&held);
    for (const int c : cores) CPU_SET(c, &held);
    ASSERT_EQ(sched_setaffinity(0, sizeof held, &held), 0);
    const FullSizeRenderService service;
    const int workers = service.Workers();
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
    EXPECT_EQ(workers, int(cores.size()));
}

// The prepare's fetch reads the image at 1/8 as one tile where the host states no tile
// size (the bytes are the host tiles' ones: the test above), in the host's tiles where it
// states one; either way the host's record is as it was afterwards.
TEST(FullSizeRenderServiceTest, PrepareFetchesTheWholeImageOnlyWhereTheHostStatesNoTileSize) {
    const struct {
        const char* what;
        std::int16_t hostWidth, hostHeight;
        int fetches;  // host deliveries for a 2100 x 16 picture
    } cases[] = {{"no tile size: the whole image", 0, 0, 1},
                 {"300 wide (304 at 1/8's blocks): seven tiles", 300, 0, 7},
                 {"300 high: 256 wide, nine tiles", 0, 300, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Planes picture(2100, 16, 1, false);
        picture.host.record.inTileWidth = c.hostWidth;
        picture.host.record.inTileHeight = c.hostHeight;
        DynamicParametersHostIPM params;
        FullSizeRenderService service(2);
        picture.host.advances = 0;
        ASSERT_TRUE(service.Start(GetModuleTable(), "tlv3::ContrastOnly", params, picture.source, &picture.host.record,
                                  nullptr));
        EXPECT_EQ(picture.host.advances, c.fetches);
        EXPECT_EQ(picture.host.record.inTileWidth, c.hostWidth);
        EXPECT_EQ(picture.host.record.inTileHeight, c.hostHeight);
        service.Finish();

        FilterTileRenderer alone(GetModuleTable(), "tlv3::ContrastOnly", params, wxSize(2100, 16), 3);
        picture.host.advances = 0;
        ASSERT_TRUE(alone.Prepare(&picture.host.record, nullptr));
        EXPECT_EQ(picture.host.advances, c.fetches);
        EXPECT_EQ(picture.host.record.inTileWidth, c.hostWidth);
        EXPECT_EQ(picture.host.record.inTileHeight, c.hostHeight);
    }
}

// On several workers the prepare's image at 1/8 is averaged in bands of rows, one a
// worker: the control points' colours, taken from it, and so the bytes, are those of one
// worker's fetch. The picture is 600 rows high (75 at 1/8: up to four bands), and the
// same service renders it twice, at both depths and in grey.
TEST(FullSizeRenderServiceTest, AFetchInBandsGivesTheBytesOfOneWorkersFetch) {
    const std::string id = "tlv3::ContrastOnly";
    DynamicParametersHostIPM params;
    params.SetInt(wxString::FromUTF8(id) + ".slider1val", 80, false);
    AddControlPoints(params, id);
    // In the third and fourth bands.
    params.SetPoint(wxString::FromUTF8(id) + ".ControlPoint[0].pos", wxPoint(300, 330), false);
    params.SetPoint(wxString::FromUTF8(id) + ".ControlPoint[1].pos", wxPoint(1900, 560), false);
    FullSizeRenderService four(4);
    for (const auto& [bps, grey] : {std::pair{1, false}, std::pair{2, false}, std::pair{1, true}}) {
        SCOPED_TRACE(testing::Message() << bps << " bytes" << (grey ? " grey" : ""));
        Planes picture(2100, 600, bps, grey);
        const std::vector<uint8_t> one = RenderAll(1, id, params, picture);
        for (int round = 0; round < 2; ++round) EXPECT_TRUE(RenderWith(four, id, params, picture) == one);
    }
}

TEST(FullSizeRenderServiceTest, FinishingEarlyAbandonsTheRest) {
    Planes picture(5000, 30, 1, false);
    DynamicParametersHostIPM params;
    FullSizeRenderService service(3);
    ASSERT_TRUE(service.Start(GetModuleTable(), "tlv3::ContrastOnly", params, picture.source, &picture.host.record, nullptr));
    EXPECT_EQ(service.TileCount(), 5);
    FinishedTile t;
    ASSERT_TRUE(service.Next(&t));
    service.Finish();  // joins without waiting for the caller
    EXPECT_FALSE(service.Next(&t));
}

}  // namespace
