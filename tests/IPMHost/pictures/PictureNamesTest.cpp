// Every named picture constant resolves to a picture the program paints: a constant whose
// text drifts from its painter's name would compile and draw nothing.
#include "controls/PictureNames.h"
#include "controls/SkinArt.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(PictureNames, EveryConstantNamesAPaintedPicture) {
    ASSERT_TRUE(SkinArt::IsBuilt());
    std::set<std::string> seen;
    for (const PictureName name : pictures::kAll) {
        EXPECT_TRUE(seen.insert(name.String()).second) << "two constants name " << name.String();
        const SkinPicture* picture = SkinArt::Find(name);
        ASSERT_NE(picture, nullptr) << "no picture " << name.String();
        EXPECT_TRUE(picture->image.IsOk()) << name.String();
        EXPECT_GT(picture->image.GetWidth() * picture->image.GetHeight(), 0) << name.String();
        EXPECT_TRUE(SkinArt::Bitmap(name).IsOk()) << name.String();
    }
    EXPECT_EQ(seen.size(), std::size(pictures::kAll));
}
