// A photo's original, where the preview shows it unfiltered (Preview unchecked, the unfiltered
// side of the split view, the first of two panes side by side), is whole on every arrival: the
// first photo, each Next and each Previous back, for every kind of photo the program reads. A
// grey photo's original came black after Next and Previous (most of it, for good) while a
// colour photo's was whole.
#include "Starts.h"

#include "platform/ImageFixtures.h"
#include "support/HangGuard.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace originals_e2e {

using namespace e2e_starts;

// Every photo is the same picture: grey from 60 at the left edge to 200 at the right, so that
// black (the fault) and the pane's own grey (no picture) are both told from it.
constexpr int kWidth = 1200, kHeight = 800;
int Level(int x) { return 60 + 140 * x / (kWidth - 1); }

fixtures::Pixels Picture(int channels, int bytes) {
    fixtures::Pixels p{kWidth, kHeight, channels, bytes, {}};
    p.data.resize(p.Stride() * size_t(kHeight));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < channels; ++c) {
                const size_t i = (size_t(y) * kWidth + size_t(x)) * size_t(channels) + size_t(c);
                if (bytes == 2) {
                    const auto v = uint16_t(Level(x) * 257);
                    std::memcpy(&p.data[2 * i], &v, 2);
                } else {
                    p.data[i] = uint8_t(Level(x));
                }
            }
    return p;
}

struct Kind {
    const char* name;  // the photo's file name, told by the pane's caption
    void (*write)(const std::string& path);
};

const Kind kKinds[] = {
    {"grey8.jpg", [](const std::string& p) { fixtures::Encode(p, imaging::Container::Jpeg, Picture(1, 1)); }},
    {"grey8.png", [](const std::string& p) { fixtures::Encode(p, imaging::Container::Png, Picture(1, 1)); }},
    {"grey16.png", [](const std::string& p) { fixtures::Encode(p, imaging::Container::Png, Picture(1, 2)); }},
    {"grey16.tif", [](const std::string& p) { fixtures::Encode(p, imaging::Container::Tiff, Picture(1, 2)); }},
    // BMP keeps grey as a palette of greys.
    {"grey8.bmp", [](const std::string& p) { fixtures::Encode(p, imaging::Container::Bmp, Picture(1, 1)); }},
    {"colour.jpg", [](const std::string& p) { fixtures::Encode(p, imaging::Container::Jpeg, Picture(3, 1)); }},
    {"palette.png",
     [](const std::string& p) {
         std::vector<png_color> palette(256);
         for (int i = 0; i < 256; ++i) palette[size_t(i)] = {png_byte(i), png_byte(i), png_byte(i)};
         std::vector<uint8_t> rows(size_t(kWidth) * kHeight);
         for (int y = 0; y < kHeight; ++y)
             for (int x = 0; x < kWidth; ++x) rows[size_t(y) * kWidth + size_t(x)] = uint8_t(Level(x));
         fixtures::WritePng(p, kWidth, kHeight, PNG_COLOR_TYPE_PALETTE, 8, rows, palette);
     }},
    {"cmyk.tif",
     [](const std::string& p) {
         fixtures::TiffLayout layout;
         layout.width = kWidth;
         layout.height = kHeight;
         layout.spp = 4;
         layout.photometric = PHOTOMETRIC_SEPARATED;
         std::vector<uint8_t> samples(size_t(kWidth) * kHeight * 4, 0);
         for (int y = 0; y < kHeight; ++y)
             for (int x = 0; x < kWidth; ++x) samples[(size_t(y) * kWidth + size_t(x)) * 4 + 3] = uint8_t(255 - Level(x));
         fixtures::WriteTiff(p, layout, samples);
     }},
};

// How the preview shows the original: its view's number, and how a start reaches it.
struct View {
    const char* name;
    int mode;             // PreviewGeometry's view
    const char* setting;  // the stored view a start opens with, or none
    const char* steps;    // what the user does first
};

const View kViews[] = {
    {"preview-unchecked", 0, nullptr, "click #7; "},  // the Preview check box
    {"split", 7, "PreviewMode=7", ""},
    {"side-by-side", 2, "PreviewMode=2", ""},
};

// What an arrival showed of the original, in a shot of the window; empty when it is whole.
std::string Fault(const wxImage& shot, wxRect r) {
    // Off the pane's edges, the split line and the frame drawn round the picture.
    r.Deflate(4);
    r.Intersect(wxRect(wxPoint(0, 0), shot.GetSize()));
    if (r.width < 40 || r.height < 40) return "the original is shown too small to judge: " + std::to_string(r.width) +
                                              "x" + std::to_string(r.height);
    long black = 0, darkest = 255;
    for (int y = r.y; y < r.GetBottom(); ++y)
        for (int x = r.x; x < r.GetRight(); ++x) {
            const int v = std::min({shot.GetRed(x, y), shot.GetGreen(x, y), shot.GetBlue(x, y)});
            darkest = std::min<long>(darkest, v);
            black += v < 30;
        }
    const auto mean = [&](int x0, int x1) {
        long sum = 0, n = 0;
        for (int y = r.y; y < r.GetBottom(); ++y)
            for (int x = x0; x < x1; ++x, ++n) sum += shot.GetGreen(x, y);
        return n ? sum / n : 0;
    };
    const long left = mean(r.x, r.x + r.width / 10), right = mean(r.GetRight() - r.width / 10, r.GetRight());
    std::ostringstream out;
    if (black > 0) out << black << " of " << long(r.width) * r.height << " pixels black (darkest " << darkest << "); ";
    // The picture grows lighter to the right; the pane's own grey is flat.
    if (right - left < 30) out << "no picture: the left edge at " << left << ", the right at " << right;
    return out.str();
}

TEST(Originals, EveryArrivalShowsTheWholeOriginalOfEveryKindOfPhotoInEveryView) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run on a display";
    for (const View& view : kViews) {
        SCOPED_TRACE(view.name);
        fixtures::TempDir dir;
        MakeFolders(dir);
        std::vector<std::string> photos;
        for (const Kind& kind : kKinds) {
            photos.push_back(dir.File(std::string("photos/") + kind.name));
            kind.write(photos.back());
        }
        if (view.setting) {
            fs::create_directories(dir.File("config/talvane"));
            std::ofstream(dir.File("config/talvane/settings.conf")) << view.setting << "\n";
        }
        // Arrivals: the first photo, Next to each of the others, then Previous back to the first.
        std::vector<size_t> arrivals;
        for (size_t i = 0; i < photos.size(); ++i) arrivals.push_back(i);
        for (size_t i = photos.size() - 1; i-- > 0;) arrivals.push_back(i);
        const auto arrived = [&](size_t n) { return dir.File("arrived-" + std::to_string(n)); };
        std::string script = std::string("wait IPMHostDialog; waitshown; ") + view.steps;
        for (size_t n = 0; n < arrivals.size(); ++n) {
            if (n > 0) script += arrivals[n] > arrivals[n - 1] ? "click #2033; " : "click #2032; ";
            script += std::string("caption #1001 ") + kKinds[arrivals[n]].name + "; waitshown; drawn; original #1001 " +
                      std::to_string(view.mode) + "; shot IPMHostDialog originals-" + view.name + "-" +
                      std::to_string(n) + "; touch " + arrived(n) + "; ";
        }
        script += "click #5101";
        const std::string log = dir.File("driver.log");
        Started program(dir, TLV_DRIVEN, photos, dir.File("output.txt"),
                        {"TLV_DRIVE=" + script, "TLV_DRIVE_LOG=" + log,
                         "TLV_DRIVE_STEP_LIMIT=" + std::to_string(tlv::test::kHangGuard.count())});
        // Each arrival in turn, each wait with its own guard.
        for (size_t n = 0; n < arrivals.size(); ++n)
            ASSERT_TRUE(Until([&] { return fs::exists(arrived(n)) || program.Ended(); }) && fs::exists(arrived(n)))
                << "arrival " << n << " never shown\n" << program.Output() << Text(log);
        ASSERT_TRUE(Until([&] { return program.Ended(); })) << Text(log);
        ASSERT_EQ(program.status(), 0) << program.Output() << Text(log);

        // Each arrival's original, in the order of the shots.
        std::istringstream lines(Text(log));
        std::vector<wxRect> shown;
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string driver, verb, target;
            int mode = -1;
            wxRect r;
            if (words >> driver >> verb >> target >> mode && verb == "original" &&
                words >> r.x >> r.y >> r.width >> r.height)
                shown.push_back(r);
        }
        ASSERT_EQ(shown.size(), arrivals.size()) << Text(log);
        for (size_t n = 0; n < arrivals.size(); ++n) {
            SCOPED_TRACE(std::string(n == 0 ? "first shown: " : arrivals[n] > arrivals[n - 1] ? "after Next: "
                                                                                              : "after Previous: ") +
                         kKinds[arrivals[n]].name);
            const std::string shot =
                std::string(TLV_SCREENSHOTS) + "/originals-" + view.name + "-" + std::to_string(n) + ".png";
            wxImage image;
            ASSERT_TRUE(image.LoadFile(shot, wxBITMAP_TYPE_PNG)) << shot;
            EXPECT_EQ(Fault(image, shown[n]), "") << shot;
        }
    }
}

}  // namespace originals_e2e
