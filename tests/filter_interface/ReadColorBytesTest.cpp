/*
 * Checks how ReadColorBytes turns the host's colour components, fractions of 1, into whole bytes.
 * Each case puts its input in gColour, which GiveColour hands back through the parameter table,
 * and the bytes are compared one by one. A last read shows that the host's status for an unknown
 * name is passed on.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "filter_interface/FilterBase.h"

namespace {

double gColour[3];
int GiveColour(HostInterface*, const char* name, double out[3]) {
    if (std::string(name) != "advancedColor1") return IPM_PARAM_NOT_FOUND;
    for (int k = 0; k < 3; ++k) out[k] = gColour[k];
    return IPM_OK;
}

TEST(ReadColorBytesTest, TruncatesAndHoldsComponentsToTheByteRange) {
    ParameterTable table{};
    table.getcolorpar = GiveColour;
    HostInterface h{1, nullptr, kHostId, nullptr, nullptr, &table, nullptr, nullptr, nullptr, nullptr};
    const HostProxy host(&h);
    // Scaled by 255 and cut: 0.999 gives 254.745, so 254; 0.0039 gives 0.9945, so 0.
    const struct {
        const char* name;
        double in[3];
        int out[3];
    } kCases[] = {
        {"bytes over 255 come back exactly", {220 / 255.0, 140 / 255.0, 20 / 255.0}, {220, 140, 20}},
        {"truncated, not rounded", {0.999, 0.5, 0.0039}, {254, 127, 0}},
        {"outside 0..1 and not a number", {-3, 7, std::nan("")}, {0, 255, 0}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        for (int k = 0; k < 3; ++k) gColour[k] = c.in[k];
        int out[3] = {-1, -1, -1};
        ASSERT_EQ(ReadColorBytes(host, "advancedColor1", out), IPM_OK);
        EXPECT_EQ(out[0], c.out[0]);
        EXPECT_EQ(out[1], c.out[1]);
        EXPECT_EQ(out[2], c.out[2]);
    }
    int out[3];
    EXPECT_EQ(ReadColorBytes(host, "missing", out), IPM_PARAM_NOT_FOUND);
}

}  // namespace
