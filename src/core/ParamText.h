// Text conversions shared by the parameter text forms, the parameter records and the
// quick-save slot entries. Every conversion is locale-free: slot files move between
// machines, and a decimal comma must not change what a number means.
#pragma once

#include <string>

#include <wx/confbase.h>
#include <wx/string.h>
#include <wx/tokenzr.h>

// The whole text as a base-10 int: leading blanks and a sign allowed, nothing after the
// digits, at least one digit, and the value within 32 bits.
bool ParseInt32(const wxString& text, int* out);

// The whole text as a floating-point number (leading blanks allowed), not empty and in range.
bool ParseDouble(const wxString& text, double* out);

// The shortest text that reads back as exactly the same double.
wxString FormatDouble(double value);

// Integer tokens separated by runs of '(', ',' and ')', as in "(3,4)" or "128,64,32".
class IntTokenReader {
public:
    explicit IntTokenReader(const wxString& text) : tokens_(text, "(,)", wxTOKEN_STRTOK) {}
    // The next token as an int; a missing or malformed token fails.
    bool Next(int* out);
    // The next token as a word (empty when there is none).
    wxString NextWord() { return tokens_.HasMoreTokens() ? tokens_.GetNextToken() : wxString(); }
    bool AtEnd() const { return !tokens_.HasMoreTokens(); }

private:
    wxStringTokenizer tokens_;
};

// Exactly `count` integer tokens and nothing after them.
bool ParseIntTokens(const wxString& text, int count, int* out);

// Names and texts cross the record and control boundaries as NUL-terminated UTF-8.
std::string ToMultibyte(const wxString& text);
// False (and *out untouched) when the bytes are not valid UTF-8.
bool FromMultibyte(const char* bytes, std::size_t length, wxString* out);

// Reads an entry's text exactly as it was written: a configuration would otherwise expand
// "$NAME" in a stored text into the environment's value. False (text empty) when missing.
bool ReadVerbatim(wxConfigBase* config, const wxString& key, wxString* text);
