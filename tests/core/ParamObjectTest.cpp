/*
 * Checks parameter objects, which hold one typed value and carry it between text, configuration
 * entries, binary records and bound controls. The tests run a value through each form and back,
 * and look at what a control receives along the way. Texts that do not parse must leave the old
 * value in place and push nothing. Binding, backup, cloning and equality follow, with the lookup
 * table copy at the end. A fake control records the pushes, and configurations live in memory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include <wx/fileconf.h>
#include <wx/sstream.h>

#include "FakeControl.h"
#include "core/ParamObject.h"

namespace {

// Parsing an empty stream gives a configuration without entries and without a file behind it, so
// tests cannot affect one another.
std::unique_ptr<wxFileConfig> EmptyConfig() {
    wxStringInputStream in("");
    return std::make_unique<wxFileConfig>(in, wxConvUTF8);
}

// Returns the text written under a fixed key. If the parameter writes no entry, the result is an
// empty string.
wxString ConfigText(const ParamObject& param) {
    auto config = EmptyConfig();
    param.WriteConfig(config.get(), "k");
    wxString text;
    config->Read("k", &text);
    return text;
}

// Builds a Lab colour with fixed red, green and blue of 1, 2 and 3, so tests can vary the Lab
// components alone. The components are stored as signed 16-bit numbers.
ColorExt Lab(int l, int a, int b) {
    ColorExt v;
    v.red = 1;
    v.green = 2;
    v.blue = 3;
    v.model = kColorModelLab;
    v.c[0] = static_cast<std::int16_t>(l);
    v.c[1] = static_cast<std::int16_t>(a);
    v.c[2] = static_cast<std::int16_t>(b);
    return v;
}

using Factory = std::function<std::unique_ptr<ParamObject>()>;

// One row of the round trip: how to make the parameter, the exact entry it writes, and a text that
// gives the same type another value.
struct ConfigCase {
    const char* what;
    Factory make;
    const char* written;
    const char* other;  // a different value of the same type
};

// Every type with a configuration entry: what it writes, and that a fresh parameter of the
// same type reads the entry back to an equal value, through a saved and reloaded file.
TEST(ParamObjectText, ConfigurationEntriesRoundTrip) {
    // Negative colour components are written as unsigned 16-bit numbers: -20 becomes 65536 - 20 =
    // 65516 and must read back as -20. Doubles need enough digits to return the same value, so 1/3
    // takes sixteen of them, while 0.1 stays short.
    const ConfigCase cases[] = {
        {"int", [] { return std::make_unique<IntParam>(-5); }, "-5", "0"},
        {"bool", [] { return std::make_unique<BoolParam>(true); }, "1", "0"},
        {"double keeps every digit", [] { return std::make_unique<DoubleParam>(1234567.0); }, "1234567", "0"},
        {"double tenth", [] { return std::make_unique<DoubleParam>(0.1); }, "0.1", "0"},
        {"double thirds", [] { return std::make_unique<DoubleParam>(1.0 / 3.0); }, "0.3333333333333333", "0"},
        {"point", [] { return std::make_unique<PointParam>(wxPoint(3, -4)); }, "(3,-4)", "(0,0)"},
        {"size", [] { return std::make_unique<SizeParam>(wxSize(5, 6)); }, "(5,6)", "(0,0)"},
        {"rect", [] { return std::make_unique<RectParam>(wxRect(1, 2, 3, 4)); }, "(1,2,3,4)", "(0,0,0,0)"},
        {"colour", [] { return std::make_unique<ColorParam>(wxColour(10, 20, 30)); }, "(10,20,30)", "(0,0,0)"},
        {"text", [] { return std::make_unique<StringParam>(wxString::FromUTF8("Grün, (a=b)")); },
         "Grün, (a=b)", ""},
        {"lab with a negative component", [] { return std::make_unique<ColorExtParam>(Lab(50, -20, 7)); },
         "1,2,3,LAB,50,65516,7", "0,0,0,Gray,0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto param = c.make();
        EXPECT_EQ(ConfigText(*param), wxString::FromUTF8(c.written));

        auto config = EmptyConfig();
        param->WriteConfig(config.get(), "key");
        // Going through the saved text also covers quoting and encoding, which matters for the
        // entry holding a comma, an equals sign and a non-ASCII letter.
        wxStringOutputStream saved;
        ASSERT_TRUE(config->Save(saved, wxConvUTF8));
        wxStringInputStream in(saved.GetString());
        wxFileConfig reloaded(in, wxConvUTF8);

        // The factory makes the same value that was written, so the parameter is first moved to
        // another one. Without this, a ReadConfig that did nothing would pass.
        auto fresh = c.make();
        ASSERT_EQ(fresh->SetFromString(c.other, false), 0);
        ASSERT_FALSE(fresh->IsEqual(param.get()));
        EXPECT_EQ(fresh->ReadConfig(&reloaded, "key"), 0);
        EXPECT_TRUE(fresh->IsEqual(param.get()));
    }
}

TEST(ParamObjectText, ControlPointsHaveNoConfigurationEntry) {
    auto config = EmptyConfig();
    config->Write("cp", "0,1,2,3,4,0,0,5,6,7,8,9,10,11");
    ControlPointParam param(ControlPoint(1));
    // Reading reports success but ignores the entry: the very same point object must still be held
    // afterwards. Writing adds no entry at all.
    const ControlPoint* held = param.GetPoint();
    EXPECT_EQ(param.ReadConfig(config.get(), "cp"), 0);
    EXPECT_EQ(param.GetPoint(), held);
    param.WriteConfig(config.get(), "written");
    EXPECT_FALSE(config->HasEntry("written"));
}

TEST(ParamObjectText, DoublesWrittenInTheShortFormStillReadBack) {
    DoubleParam param(0.0);
    EXPECT_EQ(param.SetFromString("1.23457e+06", false), 0);
    // The short form keeps six digits, so 1234567 comes back as 1234570.
    EXPECT_EQ(param.GetValue(), 1234570.0);
}

TEST(ParamObjectText, MissingEntryResetsOnlyBoolAndText) {
    auto config = EmptyConfig();
    IntParam number(7);
    BoolParam flag(true);
    StringParam text("abc");
    // A number reports an error and keeps its value when the entry is missing. Flags and texts
    // report success and fall back to false and the empty string, so their old value is lost.
    EXPECT_NE(number.ReadConfig(config.get(), "missing"), 0);
    EXPECT_EQ(flag.ReadConfig(config.get(), "missing"), 0);
    EXPECT_EQ(text.ReadConfig(config.get(), "missing"), 0);
    EXPECT_EQ(number.GetValue(), 7);
    EXPECT_FALSE(flag.GetValue());
    EXPECT_EQ(text.GetValue(), "");
}

// A text and whether it must be accepted. Parameters that accept any text use the flag for the
// value expected instead.
struct TextCase {
    const char* text;
    bool parses;
};

TEST(ParamObjectText, Integers) {
    // Leading spaces and a sign are accepted, but nothing may follow the digits. The limits are
    // those of a 32-bit int: 2147483647 passes and one more is refused instead of being wrapped or
    // clamped.
    const TextCase cases[] = {{"42", true},          {" -7", true},          {"+3", true},
                              {"-2147483648", true}, {"2147483647", true},   {"2147483648", false},
                              {"99999999999", false}, {"4 2", false},        {"42 ", false},
                              {"", false},           {"0x10", false},        {"-", false},
                              {"1.5", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // 99 appears in none of the texts, so finding it afterwards proves that a failed parse
        // wrote nothing.
        IntParam param(99);
        EXPECT_EQ(param.SetFromString(c.text, false), c.parses ? 0 : kParamBadText);
        if (!c.parses) {
            EXPECT_EQ(param.GetValue(), 99);
        }
    }
    IntParam param(0);
    param.SetFromString(" -7", false);
    EXPECT_EQ(param.GetValue(), -7);
}

TEST(ParamObjectText, Doubles) {
    // The whole text must be one number with a decimal point, whatever the user's language. A
    // value too large for a double, such as 1e999, is refused and not stored as infinity.
    const TextCase cases[] = {{"1.5", true}, {" 2e3", true},  {"+0.25", true}, {"-0", true},
                              {"1.5x", false}, {"", false},   {" ", false},    {"1e999", false},
                              {"1,5", false}, {"++1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DoubleParam param(9.0);
        EXPECT_EQ(param.SetFromString(c.text, false), c.parses ? 0 : kParamBadText);
        if (!c.parses) {
            EXPECT_EQ(param.GetValue(), 9.0);
        }
    }
}

TEST(ParamObjectText, Bools) {
    // Exactly "1", "true" and "yes" mean true, with case and spaces counting. Any other text, even
    // an empty one, means false and is no error.
    const TextCase cases[] = {{"1", true},      {"true", true}, {"yes", true},   {"TRUE", false},
                              {"Yes", false},   {"0", false},   {"false", false}, {"", false},
                              {" 1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts from the opposite value, so the text has to change it for the check to pass.
        BoolParam param(!c.parses);
        EXPECT_EQ(param.SetFromString(c.text, false), 0);  // never fails
        EXPECT_EQ(param.GetValue(), c.parses);
    }
}

TEST(ParamObjectText, PointTokens) {
    // Parentheses and commas merely separate tokens, and runs of them count as one, so "((3,,4))"
    // and "3,4" read alike. Exactly two integers must remain. They follow the integer rules above:
    // a space before 4 is fine, one after 3 is not.
    const TextCase cases[] = {{"(3,4)", true},   {"((3,,4))", true}, {"(3, 4)", true},   {"3,4", true},
                              {"(3 ,4)", false}, {"(3,4,5)", false}, {"(3)", false},     {"(3,x)", false},
                              {"", false},       {"(,)", false},     {"(2147483648,0)", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        PointParam param(wxPoint(8, 9));
        EXPECT_EQ(param.SetFromString(c.text, false), c.parses ? 0 : kParamBadText);
        EXPECT_EQ(param.GetValue(), c.parses ? wxPoint(3, 4) : wxPoint(8, 9));
    }
}

TEST(ParamObjectText, ColourComponentsOutOfRangeAreRefused) {
    // Three components from 0 to 255 are required. One bad component refuses the whole text, so a
    // colour is not left half changed.
    const TextCase cases[] = {{"(255,0,128)", true}, {"(0,0,0)", true},  {"(300,0,0)", false},
                              {"(-1,0,0)", false},   {"(1,2)", false},   {"(1,2,3,4)", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ColorParam param(wxColour(1, 2, 3));
        EXPECT_EQ(param.SetFromString(c.text, false), c.parses ? 0 : kParamBadText);
        if (!c.parses) {
            EXPECT_EQ(param.GetValue(), wxColour(1, 2, 3));
        }
    }
}

TEST(ParamObjectText, ColorExtParses) {
    ColorExt v;
    // The order is red, green, blue, model name, then as many components as the model uses: one
    // for Gray, four for CMYK. Components the text does not give are set to 0.
    ASSERT_TRUE(ColorExtParam::Parse("128,64,32,Gray,50", &v));
    EXPECT_EQ(v.red, 128);
    EXPECT_EQ(v.green, 64);
    EXPECT_EQ(v.blue, 32);
    EXPECT_EQ(v.model, kColorModelGray);
    EXPECT_EQ(v.c[0], 50);
    EXPECT_EQ(v.c[1], 0);
    EXPECT_EQ(v.c[3], 0);

    ASSERT_TRUE(ColorExtParam::Parse("1,2,3,CMYK,10,20,30,40", &v));
    EXPECT_EQ(v.model, kColorModelCmyk);
    EXPECT_EQ(v.c[3], 40);

    // Refused are an unknown or lower-case model name, too few or too many components, and numbers
    // that do not fit: 70000 exceeds 16 unsigned bits, and -40000 lies below the signed 16-bit
    // range.
    const char* bad[] = {"1,2,3,XYZ,1",     "1,2,3,RGB,1,2",         "1,2,3,RGB,1,2,3,4", "1,2,3,rgb,1,2,3",
                         "1,2,3",           "70000,0,0,RGB,0,0,0",   "0,0,0,LAB,0,-40000,0"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        ColorExtParam param(Lab(1, 2, 3));
        EXPECT_EQ(param.SetFromString(text, false), kParamBadText);
        EXPECT_EQ(param.GetValue(), Lab(1, 2, 3));
    }
}

TEST(ParamObjectText, ColorExtWithUnknownModelDoesNotReadBack) {
    ColorExt v = Lab(1, 2, 3);
    v.model = 7;
    // An unknown model has neither a name nor a known number of components, so the text ends after
    // the blue value. Such a text fails to parse, which makes this a one-way conversion.
    EXPECT_EQ(ColorExtParam::Format(v), "1,2,3,");
    ColorExtParam param;
    EXPECT_EQ(param.SetFromString(ColorExtParam::Format(v), false), kParamBadText);
}

TEST(ParamObjectText, ControlPointText) {
    ControlPointParam param;
    // The sixth number is a count, here 3, and that many values follow it: 7, -8 and 9. The last
    // seven numbers are the colour: red, green, blue and four components. No model name is given,
    // and the colour is read as CMYK.
    ASSERT_EQ(param.SetFromString("2,10,20,50,200,3,7,-8,9,1,100,110,120,11,12,13,14", false), 0);
    // The address is kept to show below that failed texts do not even replace the object with an
    // equal one.
    const ControlPoint* point = param.GetPoint();
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetType(), 2);
    EXPECT_EQ(point->GetPosition(), wxPoint(10, 20));
    EXPECT_EQ(point->GetSize(), 50);
    EXPECT_EQ(point->GetScale(), 200);
    ASSERT_EQ(point->GetValueCount(), 3);
    EXPECT_EQ(point->GetValueInt(1), -8);
    ColorExt colour;
    point->GetColorExt(&colour);
    EXPECT_EQ(colour.model, kColorModelCmyk);
    EXPECT_EQ(colour.red, 100);
    EXPECT_EQ(colour.c[3], 14);
    EXPECT_TRUE(point->HasColour());

    // A text that does not parse keeps the point held before.
    const char* bad[] = {"2,10,20,50,200,3,7,8",                          // values cut short
                         "2,10,20,50,200,1,7,0,1,2,3,4,5,6",              // a colour field missing
                         "2,10,20,50,200,1,7,0,1,2,3,4,5,6,7,8",          // one too many
                         "2,10,20,50,200,-1,0,1,2,3,4,5,6,7",             // negative count
                         "2,10,20,50,200,0,0,70000,2,3,4,5,6,7"};         // red beyond 16 bits
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_EQ(param.SetFromString(text, false), kParamBadText);
        EXPECT_EQ(param.GetPoint(), point);
    }
}

// ---- Records -----------------------------------------------------------------------------

std::vector<std::uint8_t> Record(const ParamObject& param, const wxString& name) {
    // Leaves 8 guard bytes of 0xee behind the record, so a write past its end can be seen. At
    // least 4 bytes are reserved because types with a record size of 0 still write the size field.
    std::vector<std::uint8_t> bytes(std::size_t(std::max(param.GetRecordSize(name), 4)) + 8, 0xee);
    EXPECT_EQ(param.WriteRecord(reinterpret_cast<ParamRecord*>(bytes.data()), name), 0);
    return bytes;
}

TEST(ParamObjectRecord, IntRecordLayout) {
    IntParam param(0x01020304);
    param.SetLinked(true);
    // The name starts at byte 12 and takes 2 bytes with its terminator, the linked flag follows at
    // 14 and the value at 15, so 15 + 4 = 19.
    ASSERT_EQ(param.GetRecordSize("a"), 19);
    const auto bytes = Record(param, "a");
    const std::uint8_t expected[] = {19, 0, 0, 0, 2, 0, 0, 0, kParamInt};
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), bytes.begin()));
    EXPECT_EQ(bytes[12], 'a');
    EXPECT_EQ(bytes[13], 0);
    EXPECT_EQ(bytes[14], 1);  // linked
    // Numbers are stored with the lowest byte first, and the value follows the flag directly,
    // without padding to a 4-byte boundary.
    const std::uint8_t value[] = {4, 3, 2, 1};
    EXPECT_TRUE(std::equal(std::begin(value), std::end(value), bytes.begin() + 15));
    EXPECT_EQ(bytes[19], 0xee);  // nothing written past the record
}

TEST(ParamObjectRecord, Sizes) {
    // Thirteen bytes are fixed; the name and the text are added with their terminators, counted in
    // UTF-8 bytes. So "xy" under "a" takes 13 + 2 + 3 = 18.
    EXPECT_EQ(StringParam("xy").GetRecordSize("a"), 18);
    EXPECT_EQ(StringParam(wxString::FromUTF8("üx")).GetRecordSize("a"), 19);  // ü takes two bytes
    EXPECT_EQ(ColorParam().GetRecordSize("ab"), 13 + 3 + 3);
    EXPECT_EQ(ColorExtParam().GetRecordSize("a"), 13 + 2 + 20);
    // A control point has 60 fixed bytes and 4 for each value, here 2 * 4 = 8.
    EXPECT_EQ(ControlPointParam(ControlPoint(2)).GetRecordSize("a"), 13 + 2 + 60 + 8);

    HistogramParam histogram;
    LUTParam table;
    BmpHandleParam bitmap;
    // These types have no record. They report size 0 and write a zero size field, so a reader can
    // tell that nothing follows.
    for (const ParamObject* p : std::initializer_list<const ParamObject*>{&histogram, &table, &bitmap}) {
        SCOPED_TRACE(p->GetType());
        EXPECT_EQ(p->GetRecordSize("a"), 0);
        const auto bytes = Record(*p, "a");
        EXPECT_EQ(param_record::Load<std::int32_t>(bytes.data()), 0);
        EXPECT_EQ(bytes[4], 0xee);  // the size field alone
        EXPECT_EQ(p->WriteRecord(nullptr, "a"), kParamNoRecord);
    }
    EXPECT_EQ(IntParam().WriteRecord(nullptr, "a"), kParamNoRecord);
}

// Every type with a record reads its own record back to an equal value and linked flag.
TEST(ParamObjectRecord, RoundTrip) {
    // The three values cover the cases apart: 12.9 is cut to 12, not rounded to 13; value 1 is
    // never set and must read as 0; -3 keeps its sign.
    ControlPoint point(3, wxPoint(-5, 7), 40, 250, nullptr);
    point.SetValue(0, 12.9);  // records hold whole numbers
    point.SetValue(2, -3.0);
    point.SetType(4);
    ColorExt colour = Lab(200, -20, 30);
    point.SetColorExt(colour);

    // Pairs a parameter holding a telling value with a blank one of the same type that has to take
    // it over from the record.
    const std::pair<Factory, Factory> cases[] = {
        {[] { return std::make_unique<IntParam>(-123456); }, [] { return std::make_unique<IntParam>(); }},
        {[] { return std::make_unique<BoolParam>(true); }, [] { return std::make_unique<BoolParam>(); }},
        {[] { return std::make_unique<DoubleParam>(-0.1); }, [] { return std::make_unique<DoubleParam>(); }},
        {[] { return std::make_unique<PointParam>(wxPoint(-1, 2)); }, [] { return std::make_unique<PointParam>(); }},
        {[] { return std::make_unique<SizeParam>(wxSize(3, 4)); }, [] { return std::make_unique<SizeParam>(); }},
        {[] { return std::make_unique<RectParam>(wxRect(5, 6, 7, 8)); }, [] { return std::make_unique<RectParam>(); }},
        {[] { return std::make_unique<ColorParam>(wxColour(9, 10, 11)); }, [] { return std::make_unique<ColorParam>(); }},
        {[] { return std::make_unique<StringParam>(wxString::FromUTF8("naïve")); },
         [] { return std::make_unique<StringParam>(); }},
        {[] { return std::make_unique<ColorExtParam>(Lab(1, -2, 3)); }, [] { return std::make_unique<ColorExtParam>(); }},
    };
    for (const auto& [make, blank] : cases) {
        for (bool linked : {false, true}) {
            const auto param = make();
            SCOPED_TRACE(testing::Message() << "type " << param->GetType() << " linked " << linked);
            param->SetLinked(linked);
            // The name holds a letter of two UTF-8 bytes, so a size computed from characters would
            // put the flag and the value one byte too early.
            const auto bytes = Record(*param, wxString::FromUTF8("f.näme"));
            ASSERT_TRUE(param_record::IsWellFormed(bytes.data(), bytes.size()));
            auto fresh = blank();
            // Starting from the opposite flag shows that reading sets it in both directions.
            fresh->SetLinked(!linked);
            fresh->ReadRecord(reinterpret_cast<const ParamRecord*>(bytes.data()));
            EXPECT_TRUE(fresh->IsEqual(param.get()));
            EXPECT_EQ(fresh->IsLinked(), linked);
        }
    }

    // Control points are compared field by field, since IsEqual does not hold between two separate
    // points even when their contents agree.
    ControlPointParam param(point);
    const auto bytes = Record(param, "cp");
    ASSERT_TRUE(param_record::IsWellFormed(bytes.data(), bytes.size()));
    ControlPointParam fresh;
    fresh.ReadRecord(reinterpret_cast<const ParamRecord*>(bytes.data()));
    const ControlPoint* read = fresh.GetPoint();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetPosition(), wxPoint(-5, 7));
    EXPECT_EQ(read->GetSize(), 40);
    EXPECT_EQ(read->GetScale(), 250);
    EXPECT_EQ(read->GetType(), 4);
    ASSERT_EQ(read->GetValueCount(), 3);
    EXPECT_EQ(read->GetValue(0), 12.0);
    EXPECT_EQ(read->GetValue(1), 0.0);
    EXPECT_EQ(read->GetValue(2), -3.0);
    ColorExt readColour;
    read->GetColorExt(&readColour);
    EXPECT_EQ(readColour, colour);
    EXPECT_TRUE(read->HasColour());
}

// ---- Pushes -------------------------------------------------------------------------------

// Texts here are UTF-8.
struct RawPush {
    const char* name;
    int type;
    const char* value;
    // Converts both texts explicitly from UTF-8, so the comparison does not depend on the locale
    // the tests run in.
    Pushed Decode() const { return {wxString::FromUTF8(name), type, wxString::FromUTF8(value)}; }
};

// One row lists the pushes expected from setting a text and the single push expected from
// UpdateControl.
struct PushCase {
    Factory make;
    const char* text;
    std::vector<RawPush> bySetFromString;
    RawPush byUpdateControl;
};

TEST(ParamObjectPush, TextPushesPartsAndUpdatePushesTheWhole) {
    // Setting a text sends compound values in parts, as integers under short names: "(3,4)" gives
    // x = 3 and y = 4. UpdateControl sends one push with the parameter's own type and the name
    // passed in. For a colour that push has a fourth number, 255, which the configuration text
    // lacks.
    const PushCase cases[] = {
        {[] { return std::make_unique<IntParam>(); }, "5", {{"", 1, "5"}}, {"n", 1, "5"}},
        {[] { return std::make_unique<BoolParam>(); }, "yes", {{"", 2, "1"}}, {"n", 2, "1"}},
        {[] { return std::make_unique<DoubleParam>(); }, "2.5", {{"", 3, "2.5"}}, {"n", 3, "2.5"}},
        {[] { return std::make_unique<PointParam>(); }, "(3,4)", {{"x", 1, "3"}, {"y", 1, "4"}}, {"n", 4, "(3,4)"}},
        {[] { return std::make_unique<SizeParam>(); }, "(5,6)", {{"x", 1, "5"}, {"y", 1, "6"}}, {"n", 5, "(5,6)"}},
        {[] { return std::make_unique<RectParam>(); },
         "(1,2,3,4)",
         {{"x", 1, "1"}, {"y", 1, "2"}, {"w", 1, "3"}, {"h", 1, "4"}},
         {"n", 6, "(1,2,3,4)"}},
        {[] { return std::make_unique<ColorParam>(); },
         "(7,8,9)",
         {{"r", 1, "7"}, {"g", 1, "8"}, {"b", 1, "9"}},
         {"n", 7, "(7,8,9,255)"}},
        {[] { return std::make_unique<StringParam>(); }, "Grün", {{"", 8, "Grün"}}, {"n", 8, "Grün"}},
        {[] { return std::make_unique<ColorExtParam>(); },
         "1,2,3,Gray,4",
         {{"", 20, "1,2,3,Gray,4"}},
         {"n", 20, "1,2,3,Gray,4"}},
    };
    for (const auto& c : cases) {
        const auto param = c.make();
        SCOPED_TRACE(param->GetType());
        FakeControl bound, other;
        const wxString text = wxString::FromUTF8(c.text);

        param->SetFromString(text, true);  // not bound yet: nothing to reach
        param->BindControl(&bound, false);
        // The second argument decides whether the control hears of the change; with false the
        // value is set silently.
        param->SetFromString(text, false);
        EXPECT_TRUE(bound.pushes.empty());
        param->SetFromString(text, true);
        std::vector<Pushed> expected;
        for (const RawPush& p : c.bySetFromString) expected.push_back(p.Decode());
        EXPECT_EQ(bound.pushes, expected);

        // The push goes to the control passed in, not to the bound one.
        param->UpdateControl("n", &other);
        EXPECT_EQ(other.pushes, std::vector<Pushed>{c.byUpdateControl.Decode()});
        param->UpdateControl("n", nullptr);  // no control: nothing happens

        // A failed parse pushes nothing.
        bound.pushes.clear();
        // Flags and texts are left out because they accept any text, so they have no failing parse
        // to test.
        if (param->GetType() != kParamBool && param->GetType() != kParamString) {
            EXPECT_EQ(param->SetFromString("not a value", true), kParamBadText);
            EXPECT_TRUE(bound.pushes.empty());
        }
    }
}

TEST(ParamObjectPush, HistogramPushesItsOwnCopyWhenLinkedAndBound) {
    double red[2] = {0.25, 0.75};
    const HistogramData data{1, 2, {red, nullptr, nullptr, nullptr}, nullptr};
    HistogramParam param;
    FakeControl control;
    // The parameter copies the bins at this point, so the change to red below reaches it through
    // the second SetData and not before.
    param.SetData(&data);  // unbound: nothing
    param.BindControl(&control, false);
    red[0] = 0.5;
    param.SetData(&data);
    ASSERT_EQ(control.pushes.size(), 1u);
    // The text is made of the channel count, the bin count and the first bin.
    EXPECT_EQ(control.pushes[0], (Pushed{"", 12, "1,2,0.5"}));
    const HistogramData view = param.View();
    EXPECT_NE(view.bins[0], red);
    // A view points into the parameter's own arrays. Its null dispose table marks it as not to be
    // freed by the caller.
    EXPECT_EQ(view.dispose, nullptr);
}

// ---- Binding, backup, clone ----------------------------------------------------------------

TEST(ParamObjectBinding, UnbindKeepsLinkedUnlessAsked) {
    FakeControl control;
    IntParam kept(1), released(1);
    // The second argument of BindControl says whether unbinding also clears the linked flag.
    // Unbinding takes a separate argument that decides about the value, so the two parameters end
    // up differing in both.
    kept.BindControl(&control, false);
    released.BindControl(&control, true);
    EXPECT_TRUE(kept.IsLinkedAndBound());
    kept.SetFromString("2", false);
    released.SetFromString("2", false);
    kept.UnbindControl(true);  // restores the value taken at binding
    released.UnbindControl(false);
    EXPECT_TRUE(kept.IsLinked());
    EXPECT_FALSE(released.IsLinked());
    EXPECT_EQ(kept.GetControl(), nullptr);
    EXPECT_EQ(kept.GetValue(), 1);
    EXPECT_EQ(released.GetValue(), 2);
}

TEST(ParamObjectBackup, RestoreGivesTheBackupOnce) {
    StringParam text("old");
    text.Backup();
    text.SetFromString("new", false);
    text.Restore();
    EXPECT_EQ(text.GetValue(), "old");
    text.SetFromString("newer", false);
    // The first Restore used up the backup, so this one has nothing to give back and the newer
    // text stays.
    text.Restore();
    EXPECT_EQ(text.GetValue(), "newer");

    LUTParam table;
    table.Backup();
    // Another shape than a fresh table, which has 2048 entries of 8 bytes. Restoring must
    // therefore bring back the shape and not just the contents.
    LookupTable changed{4, 1, nullptr};
    std::uint8_t bytes[4] = {1, 2, 3, 4};
    changed.data = bytes;
    table.SetTable(&changed);
    table.Restore();
    EXPECT_EQ(table.GetTable().entryCount, 2048);
    EXPECT_EQ(table.GetTable().bytesPerEntry, 8);
}

TEST(ParamObjectBackup, HistogramIsNeverRestored) {
    double bins[1] = {1.0};
    const HistogramData data{1, 1, {bins, nullptr, nullptr, nullptr}, nullptr};
    HistogramParam param(&data);
    param.Backup();
    bins[0] = 2.0;
    // The parameter now holds 2.0. Restore leaves it there, so code that relies on Backup to undo
    // a change gets no help for histograms.
    param.SetData(&data);
    param.Restore();
    EXPECT_EQ(param.View().bins[0][0], 2.0);
}

TEST(ParamObjectClone, ClonesEqualTheirSourceExceptControlPoints) {
    double bins[2] = {0.5, 0.5};
    const HistogramData data{1, 2, {bins, nullptr, nullptr, nullptr}, nullptr};
    FakeControl control;
    const Factory cases[] = {
        [] { return std::make_unique<IntParam>(3); },
        [] { return std::make_unique<BoolParam>(true); },
        [] { return std::make_unique<DoubleParam>(0.5); },
        [] { return std::make_unique<PointParam>(wxPoint(1, 2)); },
        [] { return std::make_unique<SizeParam>(wxSize(1, 2)); },
        [] { return std::make_unique<RectParam>(wxRect(1, 2, 3, 4)); },
        [] { return std::make_unique<ColorParam>(wxColour(1, 2, 3)); },
        [] { return std::make_unique<StringParam>("s"); },
        [] { return std::make_unique<ColorExtParam>(Lab(1, 2, 3)); },
        [&] { return std::make_unique<HistogramParam>(&data); },
        [] { return std::make_unique<LUTParam>(); },
        [] { return std::make_unique<BmpHandleParam>(nullptr); },
    };
    for (const auto& make : cases) {
        auto param = make();
        SCOPED_TRACE(param->GetType());
        // Binding the source first shows that the clone takes the value alone: it starts without a
        // control and unlinked.
        param->BindControl(&control, false);
        const auto clone = param->Clone();
        EXPECT_TRUE(clone->IsEqual(param.get()));
        EXPECT_EQ(clone->GetControl(), nullptr);
        EXPECT_FALSE(clone->IsLinked());
        // Holds the same number as the integer case. The other types must differ from it, so
        // equality has to look at the type before the value.
        IntParam other(3);
        if (param->GetType() != kParamInt) {
            EXPECT_FALSE(clone->IsEqual(&other));
        }
    }
    ControlPointParam point(ControlPoint(1));
    // A cloned control point parameter is not equal to its source, although the source equals
    // itself. Code that detects changes by comparing with a clone would thus see a change every
    // time.
    EXPECT_FALSE(point.Clone()->IsEqual(&point));
    EXPECT_TRUE(point.IsEqual(&point));
    DoubleParam nan(std::numeric_limits<double>::quiet_NaN());
    // NaN differs from itself under the usual floating-point rules, and the comparison of doubles
    // follows them, so this clone is unequal too.
    EXPECT_FALSE(nan.Clone()->IsEqual(&nan));
}

TEST(ParamObjectEquality, ColorExtComparesOnlyTheModelsComponents) {
    ColorExt a = Lab(1, 2, 3);
    a.model = kColorModelGray;
    ColorExt b = a;
    // Gray uses the first component alone, so differences in the others and in the reserved field
    // must not count. Changing c[0] below does make the colours differ.
    b.c[1] = 99;  // unused by Gray
    b.reserved = 5;
    ColorExtParam pa(a), pb(b);
    EXPECT_TRUE(pa.IsEqual(&pb));
    b.c[0] = 2;
    ColorExtParam pc(b);
    EXPECT_FALSE(pa.IsEqual(&pc));
}

// ---- Lookup tables ------------------------------------------------------------------------

TEST(LookupTableCopy, ShapesAndNulls) {
    // Four entries of 2 bytes fill the array exactly. It stays on the stack, so the copy must have
    // memory of its own.
    std::uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const LookupTable source{4, 2, bytes};
    LookupTable table;
    CopyLookupTable(&table, &source);
    ASSERT_NE(table.data, nullptr);
    EXPECT_EQ(table.entryCount, 4);
    EXPECT_EQ(table.bytesPerEntry, 2);
    EXPECT_EQ(table.data[7], 8);

    // While the shape stays the same, pointers to the table's data remain valid across copies; a
    // change of shape gives no such promise.
    std::uint8_t* kept = table.data;
    bytes[0] = 9;
    CopyLookupTable(&table, &source);  // same shape: the array is reused
    EXPECT_EQ(table.data, kept);
    EXPECT_EQ(table.data[0], 9);

    const LookupTable empty{3, 4, nullptr};
    // A source without data still passes on its entry count, so callers must test the data pointer
    // and not the count.
    CopyLookupTable(&table, &empty);
    EXPECT_EQ(table.data, nullptr);
    EXPECT_EQ(table.entryCount, 3);

    // Fills the table again, so that copying from null has an array to let go of. The result is
    // the empty state: no data, no entries and 8 bytes per entry.
    CopyLookupTable(&table, &source);
    CopyLookupTable(&table, nullptr);
    EXPECT_EQ(table.data, nullptr);
    EXPECT_EQ(table.entryCount, 0);
    EXPECT_EQ(table.bytesPerEntry, 8);
    CopyLookupTable(nullptr, &source);  // nothing to fill
    // The table does not free its array by itself, so whoever fills one with CopyLookupTable has
    // to release it. The source is left alone, because its bytes belong to the stack.
    ReleaseLookupTable(&table);
}

}  // namespace
