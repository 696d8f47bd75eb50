// The module's entry points, the registry, the callback record and the filter base, as
// the host reaches them: through IPMHost's block over a parameter set.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/DynamicParameters.h"
#include "core/GaussianBlur.h"
#include "filter_host/IPMHost.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/FrameTestImage.h"
#include "filter_interface/KernelFrame.h"
#include "filter_interface/UiDescription.h"

namespace {

// Each entry is a name, its lowest and highest value and its default. The names ending in _2 are
// the twins that SyncProtectSliderTwins keeps equal to their partners. The one default that isn't
// 0, the 50 of slider1val, lets the tests tell a written default from a cleared value.
constexpr ParamInfo kProbeParams[] = {{"slider1val", -100, 100, 50}, {"slider1adv", 0, 100, 0},
                                      {"slider2adv", 0, 100, 0},     {"slider1adv_2", 0, 100, 0},
                                      {"slider2adv_2", 0, 100, 0}};

// A filter that records which operations the callbacks reached.
class Probe : public FilterBase {
public:
    explicit Probe(HostInterface* h, bool histogram = true)
        : FilterBase(h, FilterShape{.params = kProbeParams, .hasHistogram = histogram}) {}
    // Reached both when the module creates the filter and when a "Reset" notification arrives.
    int SetDefaults() override { return WriteDefaults(host_, kProbeParams); }
    // The twins are mirrored for whatever name arrives; the status comes from the reset handling
    // alone.
    int Notify(const NotifyRequest* n) override {
        SyncProtectSliderTwins(n);
        return NotifyReset(n);
    }
    // The caller gets a pointer to a string literal, so there is nothing to free. The short
    // advancedblock tag is expanded on the way out: the record's getuidescription returns text
    // with the histogram element in it.
    int GetUIXml(const char** out) override {
        *out = "<ipm><uidescription name=\"Probe\">\n  <advancedblock/>\n</uidescription></ipm>";
        return IPM_OK;
    }
    int GetMargin(int out[2], double scale) override { return MarginScale100(out, scale); }
    // The scale picks the outcome: negative throws a runtime_error, zero a bad_alloc, and a
    // positive one succeeds. The call is noted before the throw, so refused calls appear in the
    // list too.
    int Prepare(const PrepareRequest* rq) override {
        calls.push_back("prepare");
        if (rq->scale < 0) throw std::runtime_error("refused");
        if (rq->scale == 0) throw std::bad_alloc();
        return IPM_OK;
    }
    // 42 is an arbitrary number that shows the callback hands the result on unchanged.
    int Process(const ProcessRequest*) override {
        calls.push_back("process");
        return 42;
    }
    std::vector<std::string> calls;
};

// Registered out of the module's order on purpose: the list must still follow it.
const FilterRegistrar kLast{{"tlv3::WhiteNeutralizer", "@qelTV.filtername.WhiteNeutralizer"}, Create<Probe>,
                            kProbeParams};
// These registrars are namespace-scope objects, so their constructors have filled the registry
// before a test runs, in the order they are written here: WhiteNeutralizer, BiColorFilters, Fog.
const FilterRegistrar kFirst{{"tlv3::BiColorFilters", "@qelTV.filtername.BiColorFilters"}, Create<Probe>,
                             kProbeParams};
const FilterRegistrar kMiddle{{"tlv3::Fog", "@qelTV.filtername.Fog"}, Create<Probe>, kProbeParams};

// A filter created through the module table, together with the host and parameter set it works on.
// The member order matters: the host is given the address of params, so params is declared first
// and is destroyed after it.
struct Hosted {
    explicit Hosted(const char* classId) : host(nullptr, classId, &params) {
        // An unknown class id leaves record null, which is why the destructor checks it before
        // calling destroy. That call runs in the destructor's body, while host and params still
        // exist.
        record = GetModuleTable()->createfilter(host.GetInterface(), classId);
    }
    ~Hosted() {
        if (record != nullptr) record->destroy(record, nullptr);
    }
    // The instance is taken back as ipmFilter first and only then cast down to Probe. The downcast
    // is unchecked, so it holds only for class ids registered with Create<Probe>.
    Probe& filter() const { return *static_cast<Probe*>(static_cast<ipmFilter*>(record->instance)); }
    // Looks only under the tlv3::Fog prefix, whatever class id the object was built with. The
    // starting value -999 lies outside the range of each probe parameter, so it can't pass for a
    // stored one.
    int Int(const char* name) const {
        int v = -999;
        params.ReadInt(wxString("tlv3::Fog.") + name, &v);
        return v;
    }
    DynamicParameters params;
    IPMHost host;
    FilterInterface* record = nullptr;
};

TEST(ModuleTableTest, ListsFiltersInTheModuleOrderNewestFirst) {
    const ModuleTable* t = GetModuleTable();
    ASSERT_EQ(t->version, 2);
    const ModuleInfo* info = t->getinfo();
    EXPECT_EQ(info->version, 2);
    EXPECT_STREQ(info->vendorName, "Qel Software Inc.");
    EXPECT_STREQ(info->aboutMenuKey, "@qelTV.aboutMenu");
    std::vector<std::string> ids;
    // The registry is a singly linked list that ends in a null next pointer.
    for (const FilterRegistryNode* n = info->head; n != nullptr; n = n->next) {
        ids.push_back(n->classId);
        EXPECT_STREQ(n->productName, "Talvane Pro 3.0");
        EXPECT_EQ(n->version, 2);
    }
    // Plain newest-first linking would give Fog, BiColorFilters, WhiteNeutralizer. The expected
    // list differs from that, so the order comes from the module and not from the registrars.
    EXPECT_EQ(ids, (std::vector<std::string>{"tlv3::WhiteNeutralizer", "tlv3::Fog", "tlv3::BiColorFilters"}));
    EXPECT_STREQ(GetBuildNumber(), "8263");
}

TEST(ModuleTableTest, CreatesByExactClassIdAndWritesDefaultsUnderItsPrefix) {
    Hosted h("tlv3::Fog");
    ASSERT_NE(h.record, nullptr);
    // The callback record has its own version number, 3, apart from the 2 of the module table and
    // its nodes.
    EXPECT_EQ(h.record->version, 3);
    EXPECT_EQ(h.Int("slider1val"), 50);
    EXPECT_EQ(h.Int("slider2adv_2"), 0);
    EXPECT_FALSE(h.params.Has("slider1val"));  // only ever under the class id
    // Starts as "x" so that the empty text must come from the parameter set: a filter with a
    // histogram publishes its integral texts, still empty, as soon as it is created.
    wxString text = "x";
    EXPECT_TRUE(h.params.ReadString("tlv3::Fog.GreenIntegral", &text));
    EXPECT_EQ(text, "");

    // Near misses of a registered id: another case, no prefix, an unknown name, no text at all.
    // Each yields a null record, not a fallback filter.
    for (const char* id : {"tlv3::fog", "Fog", "tlv3::Nothing", ""}) {
        DynamicParameters params;
        IPMHost host(nullptr, id, &params);
        EXPECT_EQ(GetModuleTable()->createfilter(host.GetInterface(), id), nullptr) << id;
    }
    EXPECT_EQ(GetModuleTable()->createfilter(nullptr, nullptr), nullptr);
}

TEST(CallbackRecordTest, CallbacksReachTheOperationsAndNothingThrowsAcross) {
    Hosted h("tlv3::Fog");
    PrepareRequest prep{nullptr, 0, 1.0, 1, 0, 1, 0, 0};
    EXPECT_EQ(h.record->prepare(h.record, &prep), IPM_OK);
    // A zeroed request is enough here, since Probe::Process never reads it.
    ProcessRequest proc{};
    EXPECT_EQ(h.record->process(h.record, &proc), 42);
    prep.scale = -1;
    // Exceptions stop at the callback and become a status: the runtime_error turns into
    // IPM_INTERNAL_ERROR, the bad_alloc below into IPM_NO_MEMORY.
    EXPECT_EQ(h.record->prepare(h.record, &prep), IPM_INTERNAL_ERROR);
    prep.scale = 0;
    EXPECT_EQ(h.record->prepare(h.record, &prep), IPM_NO_MEMORY);
    // Three prepares are listed although two of them threw, because Probe notes the call first.
    EXPECT_EQ(h.filter().calls, (std::vector<std::string>{"prepare", "process", "prepare", "prepare"}));

    const char* ui = nullptr;
    EXPECT_EQ(h.record->getuidescription(h.record, &ui), IPM_OK);
    EXPECT_NE(std::strstr(ui, "<histogram name=\"AdvancedHistogram\""), nullptr);

    // Probe doesn't override the bounds operation, so this is the base's answer: the seven input
    // values are handed back, checked by the last one.
    BoundsRequest b{{1, 2, 3, 4, 5, 6, 7}, {}};
    EXPECT_EQ(h.record->getoutputbounds(h.record, &b), IPM_OK);
    EXPECT_EQ(b.out[6], 7);
    // The words start at zero, so the sum of 2 must have been written by the callback.
    CapabilityInfo c{{0, 0, 0}};
    EXPECT_EQ(h.record->getcapabilities(h.record, &c), IPM_OK);
    EXPECT_EQ(c.words[1] + c.words[2], 2);
    EXPECT_EQ(h.record->reserved1(h.record, nullptr), 1);
    EXPECT_EQ(h.record->reserved2(h.record, nullptr), 0);

    // A record whose instance is null may be destroyed: the call reports IPM_OK. The real record
    // stays untouched and is destroyed by Hosted.
    FilterInterface empty{};
    empty.version = 3;
    EXPECT_EQ(h.record->destroy(&empty, nullptr), IPM_OK);
}

TEST(FilterBaseTest, AffectsRenderingIgnoresOnlyTheIntegralTexts) {
    Hosted h("tlv3::Fog");
    const struct {
        const char* name;
        int result;
    } kCases[] = {{"GreenIntegral", 0}, {"BlueIntegral", 0}, {"slider1val", 1}, {"", 1}, {"greenintegral", 1}};
    for (const auto& c : kCases) {
        // The result starts at 9, neither of the two answers, so a callback that left it alone
        // would fail the comparison. Names match by exact case: "greenintegral" counts as
        // affecting the rendering.
        RenderQuery q{c.name, 9};
        EXPECT_EQ(h.record->affectsrendering(h.record, &q), IPM_OK);
        EXPECT_EQ(q.result, c.result) << c.name;
    }
}

TEST(FilterBaseTest, NotifyMirrorsTheProtectTwinsAndResetRewritesDefaults) {
    Hosted h("tlv3::Fog");
    auto notify = [&](const char* name, const int* value) {
        NotifyRequest n{name, nullptr, value};
        return h.record->notify(h.record, &n);
    };
    const int v37 = 37, v30 = 30, v5 = 5;
    // The host stores the new value first and notifies afterwards. The filter then writes the
    // twin: here from the _2 name to the plain one, below from the plain name to _2.
    h.host.SetInt("slider2adv_2", 37);
    EXPECT_EQ(notify("slider2adv_2", &v37), IPM_OK);
    EXPECT_EQ(h.Int("slider2adv"), 37);
    h.host.SetInt("slider1adv", 30);
    notify("slider1adv", &v30);
    EXPECT_EQ(h.Int("slider1adv_2"), 30);
    h.host.SetInt("slider1val", 5);
    notify("slider1val", &v5);
    EXPECT_EQ(h.Int("slider1adv"), 30);  // no twin of its own: nothing else moves
    // The command is case-sensitive: "reset" leaves slider1val at 5, while "Reset" writes the
    // whole default table again, which also takes slider1adv_2 from 30 back to 0.
    notify("reset", nullptr);
    EXPECT_EQ(h.Int("slider1val"), 5);
    notify("Reset", nullptr);
    EXPECT_EQ(h.Int("slider1val"), 50);
    EXPECT_EQ(h.Int("slider1adv_2"), 0);
}

TEST(FilterBaseTest, SourceRectGrowsByTheMarginAndStaysInTheImage) {
    Hosted h("tlv3::Fog");
    const struct {
        double scale;
        TileRect dst, want;
    } kCases[] = {
        {0.125, {5, 40, 10, 10}, {0, 28, 10 + 12 + 5, 34}},  // margin trunc(12.5) = 12
        {1.0, {0, 0, 200, 100}, {0, 0, 200, 100}},            // clipped on every side
        {0.001, {7, 8, 9, 10}, {7, 8, 9, 10}},                // margin 0
    };
    for (const auto& c : kCases) {
        RegionRequest r{200, 100, c.dst, c.dst, c.scale};
        EXPECT_EQ(h.record->getsourcerect(h.record, &r), IPM_OK);
        EXPECT_EQ(r.source, c.want) << c.scale;
    }
    int m[2];
    // Never instantiated: it only makes the two base helpers callable from the test through its
    // using declarations.
    struct Margins : FilterBase {
        using FilterBase::MarginScale150;
        using FilterBase::MarginScale50;
    };
    // The helpers return the margin itself, not a status, and cut the fraction off: 150 * 0.125 =
    // 18.75 gives 18 and 50 * 0.125 = 6.25 gives 6. The same number is stored in the output array.
    EXPECT_EQ(Margins::MarginScale150(m, 0.125), 18);
    EXPECT_EQ(Margins::MarginScale50(m, 0.125), 6);
    EXPECT_EQ(m[1], 6);
}

TEST(FilterBaseTest, ChecksTheHostIdExactly) {
    for (const char* id : {static_cast<const char*>(nullptr), "", "qel.ipm.in.ps", kHostId}) {
        // The block offers no parameter table and no callbacks, so the constructor has to manage
        // with the id alone.
        HostInterface block{1, nullptr, id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
        Probe p(&block, false);
        // Comparing pointers is enough on the right-hand side, because the list holds kHostId
        // itself; the filter has to compare the text.
        EXPECT_EQ(p.StandaloneHost(), id == kHostId) << (id ? id : "null");
    }
}

TEST(FilterBaseTest, WithoutHistogramPublishesNothingAndAsksForNone) {
    DynamicParameters params;
    IPMHost host(nullptr, "tlv3::Fog", &params);
    // Built directly and not through createfilter, so the object lives on the stack and its record
    // must not be passed to destroy.
    Probe p(host.GetInterface(), false);
    EXPECT_FALSE(params.Has("tlv3::Fog.RedIntegral"));
    HistogramRequest r{nullptr, nullptr, 1.0};  // a null buffer: asking for a histogram would fail
    EXPECT_EQ(p.Interface()->updatehistogram(p.Interface(), &r), IPM_OK);
}

TEST(LocalizationXmlTest, LengthThenTextAlwaysTerminated) {
    unsigned n = 0;
    // The first call, with a null buffer, only asks for the size. That size includes the
    // terminator, hence the n - 1 characters found after the second call.
    EXPECT_EQ(GetLocalizationXml(nullptr, &n, nullptr), IPM_OK);
    ASSERT_GT(n, 100u);
    std::string buffer(n, 'x');
    const char* space = nullptr;
    EXPECT_EQ(GetLocalizationXml(buffer.data(), &n, &space), IPM_OK);
    EXPECT_STREQ(space, "@qelTV");
    EXPECT_EQ(std::strlen(buffer.c_str()), n - 1);
    EXPECT_NE(buffer.find("<localization>"), std::string::npos);
    EXPECT_NE(buffer.find("</localization>"), std::string::npos);

    char small[16];
    // Filled with a visible character, so the terminator at the end must come from the call. Of
    // the 16 bytes, 15 hold text.
    std::memset(small, 'x', sizeof small);
    unsigned smallLength = sizeof small;
    EXPECT_EQ(GetLocalizationXml(small, &smallLength, nullptr), IPM_OK);
    EXPECT_EQ(small[15], '\0');  // cut short, still a terminated text
    EXPECT_EQ(std::string(small), buffer.substr(0, 15));

    // All three pointers may be null; the call is still IPM_OK.
    EXPECT_EQ(GetLocalizationXml(nullptr, nullptr, nullptr), IPM_OK);
}

TEST(ModuleTableTest, BackupCreateRestoreKeepsExistingValuesAndAddsNewDefaults) {
    // The module manager's creation sequence: existing parameters survive, new names keep
    // the defaults the filter wrote.
    DynamicParameters params;
    params.SetInt("tlv3::Fog.slider1val", -20, false);
    IPMHost host(nullptr, "tlv3::Fog", &params);
    // The backup has to come before createfilter, because creation writes the default 50 over the
    // stored -20. RestoreAll then brings the -20 back, while slider2adv_2, which was not in the
    // backup, keeps its new default 0.
    params.BackupAll();
    FilterInterface* f = GetModuleTable()->createfilter(host.GetInterface(), "tlv3::Fog");
    params.RestoreAll();
    ASSERT_NE(f, nullptr);
    int v = 0;
    EXPECT_TRUE(params.ReadInt("tlv3::Fog.slider1val", &v));
    EXPECT_EQ(v, -20);
    EXPECT_TRUE(params.ReadInt("tlv3::Fog.slider2adv_2", &v));
    EXPECT_EQ(v, 0);
    f->destroy(f, nullptr);
}

TEST(FilterBaseTest, UpdateHistogramPublishesTheHistogramAndFourShares) {
    Hosted h("tlv3::Fog");
    FrameTestImage img(4, 1, 1);
    // One pixel of four in each quarter makes each share 1/4, published as the text "25.0%".
    const int tones[4] = {10, 80, 150, 220};  // one pixel in each quarter of the tonal range
    for (int x = 0; x < 4; ++x)
        for (int k = 0; k < 3; ++k) img.Set(x, 0, k, tones[x]);
    HistogramRequest r{img.Buffer(), img.Buffer(), 1.0};
    EXPECT_EQ(h.record->updatehistogram(h.record, &r), IPM_OK);
    for (const char* name : FilterBase::kIntegralNames) {
        wxString text;
        EXPECT_TRUE(h.params.ReadString(wxString("tlv3::Fog.") + name, &text));
        EXPECT_EQ(text, "25.0%") << name;
    }
    EXPECT_TRUE(h.params.Has("tlv3::Fog.AdvancedHistogram"));
}

TEST(UiDescriptionTest, ExpandsTheAdvancedBlockAndItsVariants) {
    const std::string plain = ExpandUiDescription("<ipm>\n  <advancedblock/>\n</ipm>");
    // The tag must be gone after the expansion and its rows must stand at the tag's own
    // indentation. Without a proposed attribute no proposed range is written.
    EXPECT_EQ(plain.find("advancedblock"), std::string::npos);
    EXPECT_NE(plain.find("  <row>\n    <tab name=\"TLVTab\">"), std::string::npos);
    EXPECT_NE(plain.find("<row factor=\"40\">"), std::string::npos);
    EXPECT_NE(plain.find("<col factor=\"50\">"), std::string::npos);
    EXPECT_EQ(plain.find("minproposed"), std::string::npos);

    // The attributes change the block: shadows and highlights become default values, the second
    // number of proposed becomes the upper proposed limit, and factors="no" drops the factor
    // attributes.
    const std::string variant = ExpandUiDescription(
        "<ipm>\n<advancedblock shadows=\"20\" highlights=\"25\" proposed=\"0 25\" factors=\"no\"/>\n</ipm>");
    EXPECT_EQ(variant.find("factor="), std::string::npos);
    EXPECT_NE(variant.find("<default>20</default>"), std::string::npos);
    EXPECT_NE(variant.find("<default>25</default>"), std::string::npos);
    EXPECT_NE(variant.find("<maxproposed>25</maxproposed>"), std::string::npos);

    // Text without the tag comes back unchanged. An unknown attribute or a tag that isn't
    // self-closed throws, so a mistake in a description can't slip through as literal text.
    EXPECT_EQ(ExpandUiDescription("<ipm/>"), "<ipm/>");
    EXPECT_THROW(ExpandUiDescription("<advancedblock colour=\"red\"/>"), std::invalid_argument);
    EXPECT_THROW(ExpandUiDescription("<advancedblock>"), std::invalid_argument);
}

// ---- the host block ----

TEST(IPMHostTest, ParameterEntriesQualifyNamesAndReportMisses) {
    DynamicParameters params;
    IPMHost host(nullptr, "tlv3::Fog", &params);
    HostInterface* h = host.GetInterface();
    const ParameterTable* t = h->parameters;
    EXPECT_EQ(h->version, 1);
    EXPECT_STREQ(h->hostId, "QEL.IPM.IN.PS");
    int v = 0;
    EXPECT_EQ(t->getintpar(h, "slider1val", &v), IPM_PARAM_NOT_FOUND);
    EXPECT_EQ(t->setintpar(h, "slider1val", 5), IPM_OK);
    EXPECT_TRUE(params.ReadInt("tlv3::Fog.slider1val", &v));
    EXPECT_EQ(v, 5);
    // Cleared so that the next read has to deliver the 5 itself.
    v = 0;
    EXPECT_EQ(t->getintpar(h, "slider1val", &v), IPM_OK);
    EXPECT_EQ(v, 5);

    // Colours are stored as 8-bit channels with the fraction cut off: 0.5 * 255 = 127.5 becomes
    // 127, and alpha is set to 255. Reading back gives 127 / 255, so a colour need not return
    // exactly as it was set.
    const double orange[3] = {1.0, 0.5, 0.0};
    EXPECT_EQ(t->setcolorpar(h, "tint", orange), IPM_OK);
    wxColour c;
    ASSERT_TRUE(params.ReadColour("tlv3::Fog.tint", &c));
    EXPECT_EQ((std::vector<int>{c.Red(), c.Green(), c.Blue(), c.Alpha()}), (std::vector<int>{255, 127, 0, 255}));
    double back[3];
    EXPECT_EQ(t->getcolorpar(h, "tint", back), IPM_OK);
    EXPECT_DOUBLE_EQ(back[1], 127 / 255.0);

    // A point that isn't found is still written: the 7s are replaced, so callers can't rely on a
    // preset default surviving a miss.
    int point[2] = {7, 7};
    EXPECT_EQ(t->getpointpar(h, "centre", point), IPM_PARAM_NOT_FOUND);
    EXPECT_EQ(point[0] + point[1], 0);
    EXPECT_EQ(t->setstringpar(h, "label", "text"), IPM_OK);
    // The label exists, but a null output pointer gets the same answer as a name that doesn't.
    EXPECT_EQ(t->getstringpar(h, "label", nullptr), IPM_PARAM_NOT_FOUND);
    EXPECT_EQ(t->getintpar(h, "label", &v), IPM_PARAM_NOT_FOUND);  // another type

    // With an empty class id the name is used as it stands, without a prefix. The table taken from
    // the first host works here too, since each entry finds its host through the interface it is
    // given.
    IPMHost plain(nullptr, "", &params);
    t->setintpar(plain.GetInterface(), "slider1val", 9);
    EXPECT_TRUE(params.ReadInt("slider1val", &v));
    EXPECT_EQ(v, 9);

    IPMHost noParams(nullptr, "tlv3::Fog", nullptr);
    EXPECT_EQ(t->setintpar(noParams.GetInterface(), "slider1val", 1), IPM_NO_HOST);
    EXPECT_EQ(t->getreserved1par(noParams.GetInterface(), "x", nullptr), IPM_NO_HOST);
    // A copy of the block with its context cut. The entries then have no way to reach the host and
    // say IPM_NO_HOST, and checkabort answers 1, so a loop running on such a block stops.
    HostInterface orphan = *h;
    orphan.context = nullptr;
    EXPECT_EQ(t->getintpar(&orphan, "slider1val", &v), IPM_NO_HOST);
    EXPECT_EQ(h->checkabort(&orphan), 1);
    EXPECT_EQ(h->checkabort(h), 0);
    EXPECT_EQ(t->getimageinfodata(&orphan), IPM_OK);
}

TEST(IPMHostTest, ImageServiceSlotsWithoutAServiceSayNotSupported) {
    DynamicParameters params;
    IPMHost host(nullptr, "tlv3::Fog", &params);
    const ImageServicesTable* s = host.GetInterface()->images;
    EXPECT_EQ(s->version, 1);
    // These slots take no arguments and share one type, which is why a plain loop can call them
    // all.
    for (StubEntry e : {s->create4p, s->highpass, s->median, s->mixer, s->rotate, s->scale, s->flip,
                        s->rotationfilterbnds, s->scalingfilterbnds, s->flippingfilterbnds, s->lchhistogram})
        EXPECT_EQ(e(), IPM_NOT_SUPPORTED);
    EXPECT_EQ(s->boxblur(nullptr, nullptr, 1.0, nullptr), IPM_OUT_OF_BOUNDS);
    EXPECT_EQ(s->rgbhistogram(nullptr), nullptr);
}

TEST(IPMHostTest, ImageServicesReachTheRealServices) {
    DynamicParameters params;
    IPMHost host(nullptr, "tlv3::Fog", &params);
    HostProxy proxy(host.GetInterface());
    FrameTestImage src(32, 8, 1), viaTable(32, 8, 1), direct(32, 8, 1);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 32; ++x) src.SetWorking(x, y, {(x % 5) * 400, y * 200, x * 60});
    const TileRect r{2, 1, 28, 6};
    EXPECT_EQ(proxy.GaussianBlur(src.Buffer(), viaTable.Buffer(), 1.5, &r), IPM_OK);
    EXPECT_EQ(GaussianBlur(src.Buffer(), direct.Buffer(), 1.5, &r), IPM_OK);
    // Both destinations started out equal, so comparing all samples also covers the pixels outside
    // the rectangle.
    EXPECT_EQ(viaTable.Samples(), direct.Samples());

    FrameTestImage copy(32, 8, 1);
    EXPECT_EQ(proxy.CopyRect(src.Buffer(), copy.Buffer(), &r, 7), IPM_OK);
    EXPECT_EQ(copy.Get(5, 3, 0), src.Get(5, 3, 0));
    EXPECT_EQ(copy.Get(0, 0, 0), 0);  // outside the rectangle

    // The work buffer takes the source's depth, three 8-bit channels, and covers just the
    // rectangle, still in image coordinates. The caller has to hand it back through ReleaseBuffer.
    ImageBuffer* work = proxy.CreateBuffer(src.Buffer(), &r);
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work->bitsPerPixel, 24);
    EXPECT_EQ(work->tileRects[0], r);
    EXPECT_EQ(proxy.ReleaseBuffer(work), IPM_OK);

    double mean[3];
    const int point[2] = {0, 0};
    EXPECT_EQ(host.GetInterface()->images->averagecolor(src.Buffer(), point, 0, mean), IPM_OK);
    EXPECT_DOUBLE_EQ(mean[1], 0.0);
}

// The frame's work copy, as an area filter's kernel uses it: blur, then read beside the source.
template <class Sample>
struct SourceMinusBlur {
    int unused;
    // The offset of 1024, the middle of the working scale, keeps negative differences from being
    // clamped to 0. Blue passes the blurred value through, so the test can see what the second
    // reader delivered.
    Rgb operator()(Rgb in, Rgb blurred) const { return {in.r - blurred.r + 1024, in.g, blurred.b}; }
};

TEST(BlurredWorkCopyTest, ReadsBesideTheSourceAndFailsCleanlyWithoutABuffer) {
    DynamicParameters params;
    IPMHost host(nullptr, "tlv3::Fog", &params);
    HostProxy proxy(host.GetInterface());
    FrameTestImage src(40, 3, 1, 16), dst(40, 3, 1);
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 3; ++y) src.SetWorking(x, y, {8 * x, 8 * y, 16 * x});
    const TileRect r{3, 0, 30, 3};
    {
        BlurredWorkCopy copy(proxy);
        ASSERT_EQ(copy.Make(src.Buffer(), r, BlurredWorkCopy::Blur::kBox, 0.0), IPM_OK);  // radius 0 copies
        KernelRowReader blurred;
        ASSERT_EQ(blurred.Open(copy.Buffer(), r), IPM_OK);
        const ProcessRequest rq{src.Buffer(), dst.Buffer(), r, 1.0, 4, 0};
        // The kernel is named directly instead of going through DispatchKernel, so it has to match
        // the images, which have one byte per sample.
        ASSERT_EQ(KernelRows<Kernel8SSE2>(rq, proxy, SourceMinusBlur<std::uint8_t>{0}, blurred), IPM_OK);
    }
    // The source at (20, 1) is (160, 8, 320). The copy holds the same values, so red is 160 - 160
    // + 1024.
    EXPECT_EQ(dst.GetWorking(20, 1), (Rgb{1024, 8, 320}));

    HostInterface noServices = *host.GetInterface();
    // Without the image services no work buffer can be made, and Make reports that as a status the
    // filter can return.
    noServices.images = nullptr;
    HostProxy bare(&noServices);
    BlurredWorkCopy none(bare);
    EXPECT_EQ(none.Make(src.Buffer(), r, BlurredWorkCopy::Blur::kGaussian, 2.0), IPM_NO_MEMORY);
}

}  // namespace
