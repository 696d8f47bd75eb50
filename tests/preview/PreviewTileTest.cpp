// Tiles: render passes over blocks into bitmaps kept for the tile's life, render requests
// by serial number, and no rendering from a buffer the worker is filling.
#include <gtest/gtest.h>

#include "controls/BitmapHelperWin.h"
#include "preview/PreviewTile.h"
#include "preview/PreviewTestSupport.h"

using tlv::test::PatternBuffer;

namespace {

class FakeHost : public PreviewTileHost {
public:
    int RequestBuffer(PreviewBuffer* buffer) override {
        requested.push_back(buffer);
        return wait;
    }
    void RefreshTileRect(const wxRect& r) override { refreshed.push_back(r); }
    void PostTileRender(long serial) override { posted.push_back(serial); }

    int wait = 0;
    std::vector<PreviewBuffer*> requested;
    std::vector<wxRect> refreshed;
    std::vector<long> posted;
};

// Drives a tile's events until it posts no more; answers how many steps it took.
int Drain(PreviewTile& tile, FakeHost& host) {
    int steps = 0;
    while (!host.posted.empty() && steps < 1000) {
        host.posted.pop_back();
        tile.RenderNextBlock();
        ++steps;
    }
    return steps;
}

PremultipliedPixel PixelAt(const wxBitmap& b, int x, int y) {
    return BitmapHelper::ReadPremultiplied(b, wxRect(x, y, 1, 1)).At(0, 0);
}

}  // namespace

TEST(PreviewTile, PassesCoverEveryBlockOnceIntoTheSameBitmaps) {
    PatternBuffer source(wxRect(0, 0, 600, 300), 1, 0, kModeRGB, [](int x, int, int) { return unsigned(x % 200); });
    PatternBuffer filtered(wxRect(0, 0, 600, 300), 1, 0, kModeRGB, [](int, int y, int) { return unsigned(y % 250); });
    FakeHost host;
    BitmapHelperWin converter;
    PreviewTile tile(&host, wxRect(0, 0, 600, 300), 1, 1, 1.0, &source, &filtered, nullptr, nullptr, &converter, 0,
                     42);
    EXPECT_EQ(tile.GetBlocks().across, 3);
    EXPECT_EQ(tile.GetBlocks().down, 2);
    EXPECT_EQ(tile.GetBlocks().blockSize, wxSize(200, 150));
    // One render event, named by serial, however many updates started passes.
    ASSERT_EQ(host.posted, (std::vector<long>{42}));
    EXPECT_EQ(source.GetLinkCount(), 1);
    EXPECT_EQ(filtered.GetLinkCount(), 1);

    // Source pass (6 blocks), then the filtered pass (6 blocks); each ends with one refresh.
    EXPECT_EQ(Drain(tile, host), 12);
    EXPECT_EQ(host.refreshed.size(), 2u);
    EXPECT_FALSE(tile.IsRendering());
    wxBitmap* original = tile.GetOriginalBitmap();
    wxBitmap* effect = tile.GetFilteredBitmap();
    ASSERT_NE(original, nullptr);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(PixelAt(*original, 450, 10).r, 50);
    EXPECT_EQ(PixelAt(*effect, 10, 290).g, 40);

    // A new filtered version re-renders into the same bitmap object.
    filtered.Invalidate(false);
    ASSERT_TRUE(filtered.Fill());
    host.posted.clear();
    tile.BufferChanged(&filtered, PreviewBufferLink::kContentChanged);
    EXPECT_EQ(host.posted.size(), 1u);
    EXPECT_EQ(Drain(tile, host), 6);
    EXPECT_EQ(tile.GetFilteredBitmap(), effect);
    EXPECT_EQ(tile.GetOriginalBitmap(), original);
}

TEST(PreviewTile, NeverRendersFromABufferInProgress) {
    PatternBuffer source(wxRect(0, 0, 64, 64), 1, 0, kModeRGB, [](int, int, int) { return 9u; });
    source.MarkInProgress(true);  // the worker has it
    FakeHost host;
    BitmapHelperWin converter;
    PreviewTile tile(&host, wxRect(0, 0, 64, 64), 1, 1, 1.0, &source, nullptr, nullptr, nullptr, &converter, 0, 1);
    Drain(tile, host);  // a new tile shows its cleared bitmap
    EXPECT_EQ(source.fills, 0);
    EXPECT_TRUE(host.requested.empty());  // it is being filled already
    EXPECT_EQ(PixelAt(*tile.GetOriginalBitmap(), 5, 5).b, 0);  // nothing rendered from it
    // When the job is done the buffer tells its links, and the tile renders.
    source.MarkInProgress(false);
    ASSERT_TRUE(source.Fill());
    tile.BufferChanged(&source, PreviewBufferLink::kContentChanged);
    EXPECT_EQ(host.posted.size(), 1u);
    Drain(tile, host);
    EXPECT_EQ(PixelAt(*tile.GetOriginalBitmap(), 5, 5).b, 9);
}

TEST(PreviewTile, MagnifiedTileAndChannelViewChange) {
    PatternBuffer source(wxRect(0, 0, 64, 64), 1, 0, kModeRGB, [](int x, int, int) { return unsigned(x * 3); });
    FakeHost host;
    BitmapHelperWin converter;
    // 4:1: 64 image pixels are 256 display pixels, one block.
    PreviewTile tile(&host, wxRect(0, 0, 64, 64), 4, 1, 1.0, &source, nullptr, nullptr, nullptr, &converter, 0, 7);
    EXPECT_EQ(tile.GetBitmapSize(), wxSize(256, 256));
    EXPECT_EQ(tile.GetBlocks().Total(), 1);
    Drain(tile, host);
    EXPECT_EQ(PixelAt(*tile.GetOriginalBitmap(), 4 * 10 + 3, 0).r, 30);
    // The same view changes nothing; another one renders anew at the next update.
    tile.SetChannelView(0);
    tile.UpdateOriginal();
    EXPECT_TRUE(host.posted.empty());
    tile.SetChannelView(kViewLuminance);
    tile.UpdateOriginal();
    EXPECT_EQ(host.posted.size(), 1u);
}
