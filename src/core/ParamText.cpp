/*
 * Converts between text and numbers and between wide strings and UTF-8 bytes, reporting failure by
 * return value. ParseInt32 and ParseDouble check the whole text before they store anything, so a
 * failure leaves *out alone. The token functions pass each token through ParseInt32, so a token
 * obeys the same sign and range rules as a whole text. ReadVerbatim stands apart: it changes a
 * setting of the configuration for the length of one read.
 */
#include "core/ParamText.h"

#include <charconv>
#include <cstdint>
#include <cwctype>
#include <limits>

namespace {
std::size_t SkipBlanks(const wxString& text) {
    std::size_t i = 0;
    while (i < text.length() && std::iswspace(static_cast<wint_t>(text[i].GetValue()))) ++i;
    return i;
}
}  // namespace

bool ParseInt32(const wxString& text, int* out) {
    std::size_t i = SkipBlanks(text);
    bool negative = false;
    if (i < text.length() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t firstDigit = i;
    std::int64_t value = 0;
    for (; i < text.length(); ++i) {
        const wxUniChar c = text[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c.GetValue() - '0');
        // The bound is one above the int maximum so that the digits of -2147483648 get through;
        // without the minus, 2147483648 fails the range check below. Stopping here also keeps a
        // long run of digits from overflowing the 64-bit value.
        if (value > std::int64_t{std::numeric_limits<int>::max()} + 1) return false;
    }
    if (i == firstDigit) return false;
    if (negative) value = -value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min()) return false;
    *out = static_cast<int>(value);
    return true;
}

bool ParseDouble(const wxString& text, double* out) {
    std::size_t i = SkipBlanks(text);
    std::string ascii;
    ascii.reserve(text.length() - i);
    for (; i < text.length(); ++i) {
        const auto c = text[i].GetValue();
        if (c > 0x7f) return false;
        ascii.push_back(static_cast<char>(c));
    }
    // from_chars takes no '+'; the C conversions do, and so did the texts we wrote before.
    const char* first = ascii.data();
    const char* last = ascii.data() + ascii.size();
    if (first != last && *first == '+') {
        ++first;
        // from_chars would accept the minus left over from "+-5" and return -5.
        if (first != last && (*first == '+' || *first == '-')) return false;
    }
    if (first == last) return false;
    double value = 0.0;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error != std::errc() || end != last) return false;
    *out = value;
    return true;
}

wxString FormatDouble(double value) {
    char buffer[64];
    // to_chars writes no NUL, so the length has to come from result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return wxString::FromAscii(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

bool IntTokenReader::Next(int* out) {
    if (!tokens_.HasMoreTokens()) return false;
    return ParseInt32(tokens_.GetNextToken(), out);
}

bool ParseIntTokens(const wxString& text, int count, int* out) {
    IntTokenReader reader(text);
    for (int i = 0; i < count; ++i)
        if (!reader.Next(&out[i])) return false;
    // With count 2, "(3,4,5)" fails here although both elements of out are already written.
    return reader.AtEnd();
}

std::string ToMultibyte(const wxString& text) {
    // Into a buffer of our own: the string's own conversion (utf8_str) keeps its result inside
    // the string, which races when render workers convert one parameter name at once.
    if (text.empty()) return {};
    std::size_t length = 0;
    const wxCharBuffer utf8 = wxMBConvUTF8().cWC2MB(text.wc_str(), text.length(), &length);
    return utf8.data() == nullptr ? std::string() : std::string(utf8.data(), length);
}

bool FromMultibyte(const char* bytes, std::size_t length, wxString* out) {
    if (length == 0) {
        out->clear();
        return true;
    }
    wxString text = wxString::FromUTF8(bytes, length);
    // FromUTF8 reports invalid bytes as an empty string, which is why a zero length is settled
    // first.
    if (text.empty()) return false;
    *out = text;
    return true;
}

bool ReadVerbatim(wxConfigBase* config, const wxString& key, wxString* text) {
    const bool expanding = config->IsExpandingEnvVars();
    config->SetExpandEnvVars(false);
    const bool found = config->Read(key, text);
    // Restored whether or not the entry exists, because later reads through the same configuration
    // depend on it.
    config->SetExpandEnvVars(expanding);
    if (!found) text->clear();
    return found;
}
