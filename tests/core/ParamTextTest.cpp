#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/ParamText.h"

namespace {

// Render workers write their parameter blocks from one set of parameters at once: converting
// a name must leave the shared string untouched (run under the thread sanitizer too).
TEST(ParamText, OneStringConvertedOnSeveralThreadsAtOnce) {
    const wxString name = wxString::FromUTF8("Filter.Gr\xC3\xBC\x6E.\xE5\x90\x8D\xE5\x89\x8D.slider1val");
    const std::string utf8 = "Filter.Gr\xC3\xBC\x6E.\xE5\x90\x8D\xE5\x89\x8D.slider1val";
    // The threads are the first to convert the name: a conversion cached inside the string
    // would be filled by one of them while the others read it.
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i)
                if (ToMultibyte(name) != utf8) ++wrong[t];
        });
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
    EXPECT_EQ(ToMultibyte(name), utf8);
    EXPECT_EQ(ToMultibyte(wxString()), "");
}

}  // namespace
