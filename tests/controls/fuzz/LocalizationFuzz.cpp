// libFuzzer entry for the DOM reader, the document loader and the lookup. Built
// only with clang and -DTLV_FUZZ=ON; the ordinary test run has the mutation
// smoke tests instead. Run: tlv_localization_fuzz -max_len=4096 <corpus dir>
#include "controls/DOMParser.h"
#include "controls/Localization.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    GUI_Common::DOMParser parser;
    std::unique_ptr<GUI_Common::DOMDocument> document(parser.parseData(text));

    static const bool initialised = [] {
        InitLocalization("en", "us", "", true);
        return true;
    }();
    (void)initialised;
    LoadLocalizationBuffer(text.c_str(), "@Fuzz");

    const LocalizationTable table("en", "us", size % 2 == 0);
    table.Lookup(text);
    table.Lookup("@'" + text);
    return 0;
}
