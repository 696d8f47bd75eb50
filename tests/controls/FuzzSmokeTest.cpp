// Deterministic mutation runs over seed documents: the DOM reader and the
// localization loader must survive any bytes, report every failure and never
// lose a text that was loaded before.
#include "controls/DOMParser.h"
#include "controls/Localization.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Makes damaged copies of a text. Every choice is drawn from one running state, so the same seed
// and the same order of calls repeat the same damage, and the iteration number in a failure
// message leads back to its input. An extra draw or a changed bound alters all that follows it.
class Mutator {
public:
    explicit Mutator(uint32_t seed) : state_(seed) {}

    std::string Mutate(std::string text) {
        const int steps = 1 + Next(4);
        for (int i = 0; i < steps; ++i) {
            // An empty text takes position 0 without a draw, since Next(0) would divide by zero.
            // Otherwise the position is below the size, which keeps it valid for each case below.
            const std::size_t pos = text.empty() ? 0 : Next(static_cast<uint32_t>(text.size()));
            switch (Next(6)) {
                case 0:  // flip a byte
                    if (!text.empty()) text[pos] = static_cast<char>(text[pos] ^ (1 << Next(8)));
                    break;
                case 1: {  // insert a token that matters to XML or to the loader
                    static const char* const kTokens[] = {"<", ">", "</", "/>", "\"", "'", "&", "&amp;", "&#0;",
                                                          "<key name=\"k\">", "</key>", "<language regioncode=\"en:us\">",
                                                          "</language>", "\\n", "%s", "\xC3", "\xFF", "<!--", "]]>"};
                    text.insert(pos, kTokens[Next(sizeof kTokens / sizeof *kTokens)]);
                    break;
                }
                case 2:  // delete a range
                    text.erase(pos, Next(32));
                    break;
                case 3:  // repeat a range
                    // substr copies the range first, so the text can be inserted into itself; near
                    // the end the copy is simply shorter.
                    text.insert(pos, text.substr(pos, Next(64)));
                    break;
                case 4:  // truncate
                    text.resize(pos);
                    break;
                default:  // insert a random byte
                    text.insert(pos, 1, static_cast<char>(Next(256)));
                    break;
            }
        }
        return text;
    }

private:
    // A linear congruential step in wrapping unsigned arithmetic. The low bits of such a generator
    // repeat quickly, so bits 16 to 30 are used: 0 to 32767 before the remainder. The bound must
    // not be zero.
    uint32_t Next(uint32_t bound) {
        state_ = state_ * 214013u + 2531011u;
        return ((state_ >> 16) & 32767u) % bound;
    }
    uint32_t state_;
};

// Built on the first call and kept, so references into it stay valid. The loader test relies on
// the first entry for its expected text.
const std::vector<std::string>& Seeds() {
    static const std::vector<std::string> seeds = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<localization>\n <key name=\"A\">\n  <key name=\"B\">\n"
        "   <language regioncode=\"en:us\">Text &amp; more\\nline</language>\n"
        "   <language regioncode=\"de:de\">Text</language>\n  </key>\n </key>\n</localization>\n",
        "<localization><language regioncode=\"en:us\">root</language><key name=\"x\"><key name=\"y\">"
        "<language regioncode=\"EN:US\">&#x4E2D;</language></key></key></localization>",
        "<!DOCTYPE localization [<!ENTITY e \"x\">]><localization a='1'><key name='e'>"
        "<language regioncode='en:us'>&e;<![CDATA[<b>]]></language></key></localization>",
        GetBuiltInControlsLocalization(),
    };
    return seeds;
}

constexpr int kIterations = 3000;

}  // namespace

TEST(FuzzSmoke, DOMReaderReportsEveryFailureAndNeverCrashes) {
    Mutator mutator(12345);
    GUI_Common::DOMParser parser;
    int parsed = 0;
    for (int i = 0; i < kIterations; ++i) {
        const std::string& seed = Seeds()[static_cast<std::size_t>(i) % Seeds().size()];
        const std::string input = mutator.Mutate(seed.substr(0, 4000));
        // Capture ends before any check, so that a failing assertion cannot leave stderr
        // redirected.
        testing::internal::CaptureStderr();
        std::unique_ptr<GUI_Common::DOMDocument> doc(parser.parseData(input));
        const std::string err = testing::internal::GetCapturedStderr();
        if (doc) {
            ++parsed;
            ASSERT_TRUE(doc->GetRoot());
            EXPECT_TRUE(err.empty()) << "iteration " << i;
        } else {
            // rfind with start 0 matches only at the very beginning, so nothing may be printed
            // ahead of the parser's own report.
            EXPECT_EQ(err.rfind("GUI_Common::DOMParser::parseData - parser error   :", 0), 0u) << "iteration " << i;
            EXPECT_NE(err.find("\nGUI_Common::DOMParser::parseData - stopped at line:"), std::string::npos)
                << "iteration " << i;
        }
    }
    // The run must exercise both outcomes to mean anything.
    EXPECT_GT(parsed, kIterations / 50);
    EXPECT_LT(parsed, kIterations);
}

TEST(FuzzSmoke, LoaderKeepsWhatWasLoadedWhateverFilesFollow) {
    FreeLocalization();
    InitLocalization("en", "us", "", true);
    // The nested keys A and B become "@Kept.A.B" under this prefix. The mutated documents use the
    // same prefix, so a lightly damaged copy of this seed offers another text for the very same
    // key.
    ASSERT_TRUE(LoadLocalizationBuffer(Seeds()[0].c_str(), "@Kept"));
    const wxString kept = Translate("@Kept.A.B");
    ASSERT_EQ(kept, wxString("Text & more\nline"));

    // mkstemp overwrites the X's in place, so this must be a writable array.
    char path[] = "/tmp/tlv-fuzz-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    Mutator mutator(777);
    for (int i = 0; i < kIterations / 3; ++i) {
        const std::string& seed = Seeds()[static_cast<std::size_t>(i) % Seeds().size()];
        const std::string input = mutator.Mutate(seed.substr(0, 4000));
        testing::internal::CaptureStderr();
        // Even rounds load from the file, odd ones from memory. With four seeds, the file gets
        // seeds 0 and 2, the buffer 1 and 3.
        if (i % 2 == 0) {
            // "wb" empties the file, so no tail of a longer earlier document survives.
            std::FILE* file = std::fopen(path, "wb");
            ASSERT_TRUE(file);
            std::fwrite(input.data(), 1, input.size(), file);
            std::fclose(file);
            LoadLocalizationFile(path, "@Kept");
        } else {
            LoadLocalizationBuffer(input.c_str(), "@Kept");
        }
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(Translate("@Kept.A.B"), kept) << "iteration " << i;
    }
    std::remove(path);
    FreeLocalization();
}
