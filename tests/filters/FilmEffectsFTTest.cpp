/*
 * Checks how choosing a film type fills in a filter's settings; no image is rendered. A
 * notification with a film index is expected to write a row of 18 integers and the four curves,
 * which the tests read back. An index from 0 to 32 picks a row, 33 goes past the table and resets
 * everything, and a negative one applies no row. The first film with default user settings is the
 * state shared by a new filter, a reset and an index past the end.
 */
#include "filters/FilmTestSupport.h"

namespace {

constexpr const char* kId = "tlv3::FilmEffectsFT";

const std::vector<int> kFilm0 = {-8, 15, -11, 16, 20, 17, -7, 8, 13, -13, -7, -4, 2, 2, 16, 6, 55, 0};
// Curve points lie on a 160 grid with y running downwards, so the output is 160 - y. Here 33 maps
// to 25 and 125 to 142, darker shadows and brighter highlights.
const Points kFilm0Luminance = {{0, 160}, {33, 135}, {125, 18}, {160, 0}};
const Points kIdentity = {{0, 160}, {160, 0}};

void ExpectFilm0WithDefaults(FilterUnderTest& f) {
    EXPECT_EQ(f.GetInt("filmtypecombobox"), 0);
    EXPECT_EQ(PresetInts(f), kFilm0);
    EXPECT_EQ(GetCurve(f, "luminance"), kFilm0Luminance);
    for (const char* ch : {"red", "green", "blue"}) EXPECT_EQ(GetCurve(f, ch), kIdentity) << ch;
    EXPECT_EQ(f.GetInt("curvesRGB"), 0);
    EXPECT_EQ(f.GetInt("strength"), 100);
    EXPECT_EQ(f.GetInt("gammaslider"), 0);
    EXPECT_EQ(f.GetInt("contrastslider"), 0);
    EXPECT_EQ(f.GetInt("saturation"), 100);
}

TEST(FilmEffectsFTTest, NewAndResetStandOnTheFirstFilm) {
    FilterUnderTest f(kId);
    ASSERT_NE(f.Record(), nullptr);
    ExpectFilm0WithDefaults(f);
    // Another film and strength are set first, so that Reset has something to undo.
    NotifyInt(f, "filmtypecombobox", 12);
    f.SetInt("strength", 40);
    NotifyCommand(f, "Reset");
    ExpectFilm0WithDefaults(f);
}

// Spot checks of the table, its first and last rows and the rows with channel curves.
TEST(FilmEffectsFTTest, FilmTypesWriteTheirRows) {
    FilterUnderTest f(kId);
    NotifyInt(f, "filmtypecombobox", 2);  // "Fuji 160S"
    EXPECT_EQ(PresetInts(f), (std::vector<int>{7, 17, -16, 11, 4, -12, 4, 12, 12, 3, 6, -8, 1, 8, 12, 7, 36, 0}));
    EXPECT_EQ(GetCurve(f, "red"), (Points{{0, 160}, {27, 140}, {120, 34}, {160, 0}}));
    // This ends at 159 rather than 160, so it differs from the identity and the next film has to
    // overwrite it.
    EXPECT_EQ(GetCurve(f, "green"), (Points{{0, 160}, {159, 0}}));
    NotifyInt(f, "filmtypecombobox", 5);  // "Fuji Superia 100": red and green back to the identity
    EXPECT_EQ(GetCurve(f, "red"), kIdentity);
    EXPECT_EQ(GetCurve(f, "green"), kIdentity);
    EXPECT_EQ(GetCurve(f, "luminance"), (Points{{0, 160}, {34, 138}, {104, 47}, {160, 0}}));
    NotifyInt(f, "filmtypecombobox", 10);  // six luminance points
    EXPECT_EQ(GetCurve(f, "luminance"), (Points{{0, 160}, {27, 140}, {52, 116}, {95, 50}, {123, 24}, {160, 0}}));
    // Coming after a curve of six points, this row's four also show that no old points are left
    // behind.
    NotifyInt(f, "filmtypecombobox", 32);  // the last of 33 rows
    EXPECT_EQ(PresetInts(f), (std::vector<int>{18, 43, 24, 4, 18, -12, -13, 25, 9, -6, 12, 6, 2, 12, 18, 8, 75, 0}));
    EXPECT_EQ(GetCurve(f, "luminance"), (Points{{0, 160}, {58, 113}, {98, 55}, {160, 0}}));
}

TEST(FilmEffectsFTTest, AValuePastTheTableResetsEverything) {
    FilterUnderTest f(kId);
    NotifyInt(f, "filmtypecombobox", 15);
    f.SetInt("strength", 30);
    f.SetInt("gammaslider", 40);
    // The stored index is 33 as well, so the 0 expected afterwards has to come from the reset.
    f.SetInt("filmtypecombobox", 33);
    NotifyInt(f, "filmtypecombobox", 33);
    ExpectFilm0WithDefaults(f);
}

TEST(FilmEffectsFTTest, ANegativeValueAppliesNothingButStillSyncsTheChannel) {
    FilterUnderTest f(kId);
    NotifyInt(f, "filmtypecombobox", 16);
    const std::vector<int> before = PresetInts(f);
    // A valid film would return this to 0; with -1 the 3 stays and is copied to curves.channel.
    f.SetInt("curvesRGB", 3);
    NotifyInt(f, "filmtypecombobox", -1);
    EXPECT_EQ(PresetInts(f), before);
    EXPECT_EQ(f.GetInt("curves.channel"), 3);
}

TEST(FilmEffectsFTTest, AFilmChangeKeepsTheUserSettingsAndShowsTheLuminanceCurve) {
    FilterUnderTest f(kId);
    // None of these values is a default, so a film change that reset them would show. Only the two
    // channel selectors are expected to go back to 0.
    f.SetInt("gammaslider", -35);
    f.SetInt("contrastslider", 60);
    f.SetInt("slider1adv", 20);
    f.SetInt("strength", 70);
    f.SetInt("curvesRGB", 2);
    f.SetInt("curves.channel", 2);
    NotifyInt(f, "filmtypecombobox", 24);
    EXPECT_EQ(f.GetInt("gammaslider"), -35);
    EXPECT_EQ(f.GetInt("contrastslider"), 60);
    EXPECT_EQ(f.GetInt("slider1adv"), 20);
    EXPECT_EQ(f.GetInt("strength"), 70);
    EXPECT_EQ(f.GetInt("curvesRGB"), 0);
    EXPECT_EQ(f.GetInt("curves.channel"), 0);
}

}  // namespace
