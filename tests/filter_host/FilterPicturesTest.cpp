/*
 * Tests the pictures that filters render for their combobox items, and the shared bitmaps those
 * pictures are painted into. A class id taken from the module's registry is rendered through
 * RenderFilterPictures, and the results sit in one lazily built map that the tests read as their
 * reference. The painted scene is the other reference: it shows whether a filter changed anything,
 * and it serves as recognisable content when a bitmap is overwritten. The bitmaps live for the
 * whole process, so a test that overwrites one has to put the picture back.
 */
#include "filter_host/FilterPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <wx/image.h>

#include "filter_interface/BitmapResources.h"
#include "filter_interface/FilterRegistry.h"

namespace {

// Walks the registry's linked list and sorts the ids, so the result does not depend on the order
// in which the filters registered.
std::vector<std::string> AllClassIds() {
    std::vector<std::string> ids;
    for (const FilterRegistryNode* n = GetModuleTable()->getinfo()->head; n != nullptr; n = n->next)
        ids.emplace_back(n->classId);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Copies the bitmap's pixels, so a later overwrite does not change what was read. The bitmap must
// not be null, and its rows are taken to follow each other without padding.
std::vector<std::uint32_t> Pixels(HBITMAP b) {
    return {b->pixels, b->pixels + static_cast<std::size_t>(b->width) * b->height};
}

// Every class's pictures, rendered once for the whole suite.
const std::map<std::string, std::vector<FilterPicture>>& Rendered() {
    // Built on the first call, so whichever test asks first bears the cost of rendering. The map
    // is const and lives until the process ends, which lets tests keep references and pointers
    // into it.
    static const auto all = [] {
        std::map<std::string, std::vector<FilterPicture>> m;
        for (const std::string& id : AllClassIds()) m[id] = RenderFilterPictures(id);
        return m;
    }();
    return all;
}

TEST(FilterPictures, SceneHoldsSkyAndAGreyRamp) {
    const std::vector<std::uint32_t> s = PaintPictureScene();
    // Stops the test on a wrong size, because the lookup below indexes without a bounds check.
    ASSERT_EQ(s.size(), std::size_t{kFilterPictureWidth * kFilterPictureHeight});
    auto at = [&](int x, int y) { return s[static_cast<std::size_t>(y) * kFilterPictureWidth + x]; };
    const std::uint32_t sky = at(2, 0);
    // Pixels are 0xAARRGGBB: the low byte is blue and bits 16 to 23 are red.
    EXPECT_GT(sky & 0xff, (sky >> 16) & 0xff) << "the sky is blue";
    const int last = kFilterPictureHeight - 1, right = kFilterPictureWidth - 1;
    EXPECT_EQ(at(0, last), 0xff000000u);
    EXPECT_EQ(at(right, last), 0xffffffffu);
    // Only equal channels are asked of the middle of the ramp, not a particular brightness.
    const std::uint32_t mid = at(right / 2, last);
    EXPECT_EQ((mid >> 16) & 0xff, mid & 0xff);
    EXPECT_EQ((mid >> 8) & 0xff, mid & 0xff);
    EXPECT_EQ(PaintPictureScene(), s);
}

// Every shared combobox picture is rendered by some filter, at the published size.
TEST(FilterPictures, EveryPublishedPictureRenders) {
    // A set, because several filters may render the same bitmap id.
    std::set<int> rendered;
    int filters = 0;
    for (const auto& [id, pictures] : Rendered()) {
        ++filters;
        for (const FilterPicture& p : pictures) {
            SCOPED_TRACE(id + " " + p.image);
            EXPECT_EQ(p.pixels.size(), std::size_t{kFilterPictureWidth * kFilterPictureHeight});
            EXPECT_TRUE(p.pixels != PaintPictureScene()) << "the filter left the scene as it was";
            rendered.insert(p.bitmapId);
        }
    }
    // Counts distinct class ids, since the map holds one entry per id. Adding or removing a filter
    // means changing this number.
    EXPECT_EQ(filters, 52);
    // Probes the id range and skips ids without a bitmap. The check runs one way: a rendered id
    // that has no bitmap in this range goes unnoticed here.
    for (int id = 1000; id < 6000; ++id) {
        const HBITMAP b = LoadBitmapResource(id);
        if (b == nullptr) continue;
        EXPECT_EQ(b->width, kFilterPictureWidth) << id;
        EXPECT_EQ(b->height, kFilterPictureHeight) << id;
        EXPECT_TRUE(rendered.count(id)) << "no filter rendered picture " << id;
    }
}

TEST(FilterPictures, ACombosPicturesDifferPairwise) {
    for (const auto& [id, pictures] : Rendered()) {
        // A combobox: the pictures setting one parameter on one page.
        std::map<std::string, std::vector<const FilterPicture*>> combos;
        // The page is part of the key because one parameter name may occur on several pages. A
        // picture on a page gives "popupTE@TLVTab", one without a page "popup@".
        for (const FilterPicture& p : pictures) combos[p.parameter + "@" + p.page].push_back(&p);
        // Starting j at i + 1 compares each pair once: four pictures give six comparisons.
        for (const auto& [combo, members] : combos)
            for (std::size_t i = 0; i < members.size(); ++i)
                for (std::size_t j = i + 1; j < members.size(); ++j)
                    EXPECT_TRUE(members[i]->pixels != members[j]->pixels)
                        << id << " " << members[i]->image << " and " << members[j]->image;
    }
}

TEST(FilterPictures, ASecondRenderIsByteEqual) {
    for (const auto& [id, pictures] : Rendered()) {
        const std::vector<FilterPicture> again = RenderFilterPictures(id);
        // The loop indexes both vectors with one counter, so unequal sizes must end the test here.
        ASSERT_EQ(again.size(), pictures.size()) << id;
        for (std::size_t i = 0; i < again.size(); ++i) {
            EXPECT_EQ(again[i].bitmapId, pictures[i].bitmapId) << id;
            EXPECT_EQ(again[i].pixels, pictures[i].pixels) << id << " " << pictures[i].image;
        }
    }
}

// Values come from the description: a grouped combobox counts a header ahead of each
// group, and a combobox on a tab's page also selects that page.
TEST(FilterPictures, ItemsTakeTheirValuesFromTheDescription) {
    struct Case {
        const char* classId;
        const char* image;
        const char* parameter;
        int value;
        const char* page;
        int pageValue;
    };
    // Without headers the value is the item's position from 0, so popupa4 gives 3. Solarization's
    // headers take up values too: popupa01 follows one header and gives 0 + 1 = 1, popupa07
    // follows two and gives 6 + 2 = 8.
    const Case cases[] = {
        {"tlv3::Vignette", "popupa1", "popup", 0, "", 0},
        {"tlv3::Vignette", "popupa4", "popup", 3, "", 0},
        {"tlv3::Solarization", "popupa01", "popup", 1, "", 0},
        {"tlv3::Solarization", "popupa07", "popup", 8, "", 0},  // after the second header
        {"tlv3::Midnight", "popupa2", "colorstylecombobox", 1, "", 0},  // a text combobox's pictures
        {"tlv3::BWConversion", "popupaTE2", "popupTE", 1, "TLVTab", 1},
    };
    for (const Case& c : cases) {
        const auto& pictures = Rendered().at(c.classId);
        const auto it = std::find_if(pictures.begin(), pictures.end(),
                                     [&](const FilterPicture& p) { return p.image == c.image; });
        // Guards the dereferences below; a missing picture also skips the remaining cases.
        ASSERT_NE(it, pictures.end()) << c.classId << " " << c.image;
        EXPECT_EQ(it->parameter, c.parameter) << c.classId;
        EXPECT_EQ(it->value, c.value) << c.classId << " " << c.image;
        EXPECT_EQ(it->page, c.page) << c.classId;
        EXPECT_EQ(it->pageValue, c.pageValue) << c.classId;
    }
}

// Sunshine's fourth light is "off": its picture carries the word, white on a dark rim in
// the middle; the three lights beside it carry nothing there.
TEST(FilterPictures, TheLightOffPictureSaysSo) {
    const auto& pictures = Rendered().at("tlv3::Sunshine");
    // Counts fully white pixels in columns 18 to 39, leaving out two rows at the top and bottom. A
    // missing picture returns -1, which fails both the "at least 25" and the "exactly 0"
    // expectation. ASSERT macros cannot be used here, as they return void.
    auto whiteInMiddle = [&](const char* image) {
        const auto it = std::find_if(pictures.begin(), pictures.end(),
                                     [&](const FilterPicture& p) { return p.image == image; });
        EXPECT_NE(it, pictures.end()) << image;
        if (it == pictures.end()) return -1;
        int white = 0;
        for (int y = 2; y < kFilterPictureHeight - 2; ++y)
            for (int x = 18; x < 40; ++x)
                white += it->pixels[static_cast<std::size_t>(y) * kFilterPictureWidth + x] == 0xffffffffu;
        return white;
    };
    EXPECT_GE(whiteInMiddle("popupa4"), 25);  // the strokes of "(off)"
    for (const char* lit : {"popupa1", "popupa2", "popupa3"}) EXPECT_EQ(whiteInMiddle(lit), 0) << lit;
}

TEST(FilterPictures, EnsurePaintsTheSharedBitmapsOnce) {
    EXPECT_EQ(EnsureFilterPictures("tlv3::NoSuchFilter"), 0);
    const std::vector<FilterPicture>& vignette = Rendered().at("tlv3::Vignette");
    ASSERT_EQ(vignette.size(), 4u);
    // The result is the filter's number of pictures, not the number painted by this call: the
    // repeated call below also answers 4.
    EXPECT_EQ(EnsureFilterPictures("tlv3::Vignette"), 4);
    for (const FilterPicture& p : vignette) EXPECT_EQ(Pixels(LoadBitmapResource(p.bitmapId)), p.pixels) << p.image;
    // A later call renders nothing: what is shown stays as it was painted.
    EXPECT_TRUE(OverwriteBitmapResource(vignette[0].bitmapId, PaintPictureScene()));
    EXPECT_EQ(EnsureFilterPictures("tlv3::Vignette"), 4);
    EXPECT_EQ(Pixels(LoadBitmapResource(vignette[0].bitmapId)), PaintPictureScene());
    // Puts the real picture back by hand, since another ensure call would not repaint it.
    EXPECT_TRUE(OverwriteBitmapResource(vignette[0].bitmapId, vignette[0].pixels));
}

TEST(FilterPictures, OverwriteRefusesUnknownIdsAndOtherSizes) {
    // The scene has the right size, so only the unknown id can cause the refusal.
    EXPECT_FALSE(OverwriteBitmapResource(1, PaintPictureScene()));
    const std::vector<std::uint32_t> small(10, 0xff000000u);
    // Taken before the refused call, to show that a refusal leaves the bitmap untouched.
    const std::vector<std::uint32_t> before = Pixels(LoadBitmapResource(kFogPopupBitmaps));
    EXPECT_FALSE(OverwriteBitmapResource(kFogPopupBitmaps, small));
    EXPECT_EQ(Pixels(LoadBitmapResource(kFogPopupBitmaps)), before);
}

// A sheet of several filters' pictures at 4x, one filter a row, the scene first.
TEST(FilterPictures, SavesASheet) {
    const char* ids[] = {"tlv3::Vignette", "tlv3::Solarization", "tlv3::OldPhoto", "tlv3::Sunshine",
                         "tlv3::GraduatedFog", "tlv3::Fog", "tlv3::Flux", "tlv3::InfraredFilm"};
    constexpr int kZoom = 4, kGap = 4, kColumns = 8;
    std::vector<std::vector<std::vector<std::uint32_t>>> rows{{PaintPictureScene()}};
    for (const char* id : ids) {
        const auto& pictures = Rendered().at(id);
        // A filter with more than eight pictures continues on further rows: ten would give a row
        // of eight and a row of two.
        for (std::size_t i = 0; i < pictures.size(); i += kColumns) {
            rows.emplace_back();
            for (std::size_t j = i; j < std::min(pictures.size(), i + kColumns); ++j)
                rows.back().push_back(pictures[j].pixels);
        }
    }
    // Each cell includes one gap, on its right and below; the extra gap in the sheet's size makes
    // up the left and top margin.
    const int cellW = kFilterPictureWidth * kZoom + kGap, cellH = kFilterPictureHeight * kZoom + kGap;
    wxImage sheet(kColumns * cellW + kGap, static_cast<int>(rows.size()) * cellH + kGap);
    sheet.SetRGB(wxRect(0, 0, sheet.GetWidth(), sheet.GetHeight()), 53, 53, 53);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            for (int y = 0; y < kFilterPictureHeight * kZoom; ++y)
                for (int x = 0; x < kFilterPictureWidth * kZoom; ++x) {
                    // Integer division repeats each source pixel as a 4 x 4 block: sheet columns 0
                    // to 3 of a cell read source column 0, columns 4 to 7 read column 1.
                    const std::uint32_t p =
                        rows[r][c][static_cast<std::size_t>(y / kZoom) * kFilterPictureWidth + x / kZoom];
                    sheet.SetRGB(kGap + static_cast<int>(c) * cellW + x, kGap + static_cast<int>(r) * cellH + y,
                                 (p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff);
                }
    std::filesystem::create_directories(TLV_SCREENSHOT_DIR);
    // Saving as PNG needs a registered handler; wxImage takes ownership of it.
    wxImage::AddHandler(new wxPNGHandler);
    const std::string path = std::string(TLV_SCREENSHOT_DIR) + "/filter_pictures.png";
    ASSERT_TRUE(sheet.SaveFile(path, wxBITMAP_TYPE_PNG));
    EXPECT_GT(std::filesystem::file_size(path), 0u);
}

}  // namespace
