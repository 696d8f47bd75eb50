#include "filter_host/FilterPictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string_view>

#include "core/DynamicParameters.h"
#include "core/ImageBuffer.h"
#include "filter_interface/BitmapResources.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_host/IPMHost.h"

namespace {

constexpr int kW = kFilterPictureWidth, kH = kFilterPictureHeight;
// The scene stands for a photo about 900 pixels wide seen at 1/16, as in the preview.
constexpr double kScale = 1.0 / 16.0;

struct Rgb8 {
    double r, g, b;
};

Rgb8 Mix(Rgb8 a, Rgb8 b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Coverage of a pixel by a disc, from the distance of its centre to the rim: soft edges.
double Cover(double distance, double radius) { return std::clamp(radius - distance + 0.5, 0.0, 1.0); }

// One item of an image combobox as the description lists it.
struct Item {
    std::string parameter, image, page;
    int value = 0, pageValue = 0;
};

std::string Attribute(std::string_view tag, std::string_view name) {
    const std::string key = " " + std::string(name) + "=\"";
    const std::size_t at = tag.find(key);
    if (at == std::string_view::npos) return {};
    const std::size_t start = at + key.size(), end = tag.find('"', start);
    return end == std::string_view::npos ? std::string() : std::string(tag.substr(start, end - start));
}

// The image items of every combobox, each with its value: its position in the combobox,
// where a grouped combobox counts a header ahead of each group. An item on the n-th page
// of a tab also records the tab's page parameter at n. A combobox of text items whose
// filter still publishes pictures "popupa1".. shows them in item order: such items follow
// all image items, so an image item naming the same picture decides it.
std::vector<Item> ImageItems(std::string_view xml) {
    std::vector<Item> items, textItems;
    std::string tab, group;
    int page = -1, position = 0;
    bool inCombobox = false, firstTextCombobox = true;
    for (std::size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at + 1)) {
        const std::size_t end = xml.find('>', at);
        if (end == std::string_view::npos) break;
        const std::string_view tag = xml.substr(at, end - at);
        auto is = [&](std::string_view name) {
            return tag.substr(1, name.size()) == name &&
                   (tag.size() == name.size() + 1 || tag[name.size() + 1] == ' ' || tag[name.size() + 1] == '/');
        };
        auto pageOf = [&](Item& item) {
            if (!tab.empty() && page >= 0) {
                item.page = tab;
                item.pageValue = page;
            }
        };
        if (is("tab")) {
            tab = Attribute(tag, "name");
            page = -1;
        } else if (is("tabpage")) {
            ++page;
        } else if (is("/tab")) {
            tab.clear();
            page = -1;
        } else if (is("combobox")) {
            inCombobox = true;
            position = 0;
            group.clear();
        } else if (is("/combobox")) {
            if (position > 0 && !textItems.empty()) firstTextCombobox = false;
            inCombobox = false;
        } else if (is("imageitem")) {
            const std::string g = Attribute(tag, "groupname");
            if (!g.empty() && g != group) ++position;  // the group's header
            group = g;
            Item item{Attribute(tag, "name"), Attribute(tag, "image"), {}, position++, 0};
            pageOf(item);
            items.push_back(std::move(item));
        } else if (is("textitem") && inCombobox) {
            Item item{Attribute(tag, "name"), "popupa" + std::to_string(position + 1), {}, position, 0};
            ++position;
            pageOf(item);
            if (firstTextCombobox) textItems.push_back(std::move(item));
        }
    }
    items.insert(items.end(), textItems.begin(), textItems.end());
    return items;
}

// An 8-bit planar RGB image of the picture's size that owns its memory.
struct Image {
    Image() {
        data = AllocateTileMemory(static_cast<std::size_t>(kPlane) * 3 + 16);
        buffer = NewImageBufferTile(kW, kH, 0, 0, kW, kH, kColourRgb, 1, kRow, kPlane, data, false);
    }
    ~Image() { FreeImageBuffer(buffer); }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    std::uint8_t* Sample(int k, int x, int y) { return buffer->tileData[0] + k * kPlane + y * kRow + x; }
    static constexpr int kRow = (kW + 15) / 16 * 16, kPlane = kRow * kH;
    std::uint8_t* data;
    ImageBuffer* buffer;
};

void Load(Image& image, const std::vector<std::uint32_t>& pixels) {
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * kW + x];
            for (int k = 0; k < 3; ++k) *image.Sample(k, x, y) = static_cast<std::uint8_t>(p >> (16 - 8 * k));
        }
}

std::vector<std::uint32_t> Store(Image& image) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            std::uint32_t p = 0xff000000u;
            for (int k = 0; k < 3; ++k) p |= static_cast<std::uint32_t>(*image.Sample(k, x, y)) << (16 - 8 * k);
            pixels[static_cast<std::size_t>(y) * kW + x] = p;
        }
    return pixels;
}

// Renders the scene through one created filter; false when it fails.
bool Render(FilterInterface* f, Image& source, Image& destination) {
    PrepareRequest prepare{source.buffer, 0, kScale, 1, 0, 1, 0, 0};
    if (f->prepare(f, &prepare) != IPM_OK) return false;
    ProcessRequest process{source.buffer, destination.buffer, {0, 0, kW, kH}, kScale, 2, 0};
    return f->process(f, &process) == IPM_OK;
}

// Sets an int parameter as a panel does: written, then told to the filter, which may set
// others from it (a method preset, say).
void Choose(FilterInterface* f, IPMHost& host, const std::string& name, int oldValue, int newValue) {
    host.SetInt(name.c_str(), newValue);
    NotifyRequest n{name.c_str(), &oldValue, &newValue};
    (void)f->notify(f, &n);
}

// Words some pictures carry over the rendered scene, as the filter's own artwork has them:
// Sunshine's fourth light is no light at all, which the picture alone would not tell.
struct Caption {
    const char* classId;
    const char* image;
    const char* text;
};
constexpr Caption kCaptions[] = {{"tlv3::Sunshine", "popupa4", "(off)"}};

// A 7-pixel-high face for those few words: each glyph's rows, '#' inked.
struct Glyph {
    char c;
    const char* rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'(', {".#", "#.", "#.", "#.", "#.", "#.", ".#"}},
    {')', {"#.", ".#", ".#", ".#", ".#", ".#", "#."}},
    {'o', {"....", "....", ".##.", "#..#", "#..#", "#..#", ".##."}},
    {'f', {".##", "#..", "###", "#..", "#..", "#..", "#.."}},
};

// White letters with a dark rim, centred on the picture; characters without a glyph are
// left out.
void DrawCaption(std::vector<std::uint32_t>& pixels, std::string_view text) {
    std::vector<const Glyph*> glyphs;
    int width = -1;
    for (const char c : text)
        for (const Glyph& g : kGlyphs)
            if (g.c == c) {
                glyphs.push_back(&g);
                width += static_cast<int>(std::strlen(g.rows[0])) + 1;
            }
    if (glyphs.empty()) return;
    std::vector<char> ink(static_cast<std::size_t>(kW) * kH, 0);
    int x0 = (kW - width) / 2;
    const int y0 = (kH - 7) / 2;
    for (const Glyph* g : glyphs) {
        const int w = static_cast<int>(std::strlen(g->rows[0]));
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < w; ++x)
                if (g->rows[y][x] == '#' && x0 + x >= 0 && x0 + x < kW)
                    ink[static_cast<std::size_t>(y0 + y) * kW + x0 + x] = 1;
        x0 += w + 1;
    }
    auto inked = [&](int x, int y) { return x >= 0 && y >= 0 && x < kW && y < kH && ink[static_cast<std::size_t>(y) * kW + x]; };
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            std::uint32_t& p = pixels[static_cast<std::size_t>(y) * kW + x];
            if (inked(x, y)) {
                p = 0xffffffffu;
                continue;
            }
            bool rim = false;
            for (int dy = -1; dy <= 1 && !rim; ++dy)
                for (int dx = -1; dx <= 1 && !rim; ++dx) rim = inked(x + dx, y + dy);
            if (rim) p = 0xff000000u | ((p >> 2) & 0x3f3f3fu);  // a quarter of the colour below
        }
}

}  // namespace

std::vector<std::uint32_t> PaintPictureScene() {
    std::vector<std::uint32_t> px(static_cast<std::size_t>(kW) * kH);
    const Rgb8 skyTop{40, 90, 190}, skyLow{170, 200, 235}, sun{255, 220, 120}, hillFar{90, 140, 80},
        hillNear{60, 110, 40}, tree{25, 60, 30}, trunk{80, 55, 35}, skin{225, 170, 140}, shade{170, 115, 90};
    constexpr int kRampTop = kH - 2;  // the last two rows: a grey ramp from black to white
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const double fx = x + 0.5, fy = y + 0.5;
            Rgb8 c = Mix(skyTop, skyLow, fy / kRampTop);
            c = Mix(c, sun, Cover(std::hypot(fx - 46.0, fy - 3.5), 2.6));
            const double far = 7.5 - 2.0 * std::sin(fx / 7.0);
            if (fy > far) c = Mix(hillFar, hillNear, std::clamp((fy - far) / 5.0, 0.0, 1.0));
            const double near = 10.0 - 1.5 * std::cos(fx / 5.0 + 1.0);
            if (fy > near) c = hillNear;
            for (const double tx : {30.0, 36.0, 40.5}) {  // cone-shaped trees on their trunks
                if (std::abs(fx - tx) < 0.6 && fy > 8.5 && fy < 11.0) c = trunk;
                const double half = (fy - 3.5) * 0.45;
                if (fy > 3.5 && fy < 9.0) c = Mix(c, tree, std::clamp(half - std::abs(fx - tx) + 0.5, 0.0, 1.0));
            }
            // A face: skin lit from the left, a soft oval
            const double d = std::hypot((fx - 12.0) / 5.0, (fy - 6.5) / 5.5);
            c = Mix(c, Mix(skin, shade, std::clamp((fx - 9.0) / 7.0, 0.0, 1.0)), Cover(d * 5.0, 5.0));
            if (y >= kRampTop) {
                const double v = 255.0 * x / (kW - 1);
                c = {v, v, v};
            }
            auto byte = [](double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 255.0))); };
            px[static_cast<std::size_t>(y) * kW + x] = 0xff000000u | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
        }
    return px;
}

std::vector<FilterPicture> RenderFilterPictures(const std::string& classId) {
    std::vector<FilterPicture> pictures;
    DynamicParameters parameters;
    IPMHost host(nullptr, wxString::FromUTF8(classId), &parameters);
    FilterInterface* f = GetModuleTable()->createfilter(host.GetInterface(), classId.c_str());
    if (f == nullptr) return pictures;
    const char* xml = nullptr;
    if (f->getuidescription(f, &xml) != IPM_OK || xml == nullptr) xml = "";
    const std::vector<Item> items = ImageItems(xml);
    const std::vector<std::uint32_t> scene = PaintPictureScene();
    Image source, destination;
    Load(source, scene);
    std::set<std::string> seen;
    for (const Item& item : items) {
        if (item.image.empty() || !seen.insert(item.image).second) continue;  // the first item decides
        HBITMAP bitmap = nullptr;
        if (host.GetBitmap(item.image.c_str(), &bitmap) != IPM_OK || bitmap == nullptr) continue;
        int oldValue = 0, oldPage = 0;
        const bool hadValue = host.GetInt(item.parameter.c_str(), &oldValue) == IPM_OK;
        const bool hadPage = !item.page.empty() && host.GetInt(item.page.c_str(), &oldPage) == IPM_OK;
        if (!item.page.empty()) Choose(f, host, item.page, oldPage, item.pageValue);
        Choose(f, host, item.parameter, oldValue, item.value);
        const bool ok = Render(f, source, destination);
        if (hadValue) Choose(f, host, item.parameter, item.value, oldValue);
        if (hadPage) Choose(f, host, item.page, item.pageValue, oldPage);
        if (!ok || bitmap->width != kW || bitmap->height != kH) continue;
        std::vector<std::uint32_t> pixels = Store(destination);
        for (const Caption& c : kCaptions)
            if (classId == c.classId && item.image == c.image) DrawCaption(pixels, c.text);
        pictures.push_back({bitmap->id, item.image, item.parameter, item.value, item.page, item.pageValue,
                            std::move(pixels)});
    }
    f->destroy(f, nullptr);
    return pictures;
}

int EnsureFilterPictures(const std::string& classId) {
    // The classes whose pictures are painted, with their count: each is made once.
    static std::vector<std::pair<std::string, int>> made;
    for (const auto& [id, count] : made)
        if (id == classId) return count;
    const std::vector<FilterPicture> pictures = RenderFilterPictures(classId);
    for (const FilterPicture& p : pictures) OverwriteBitmapResource(p.bitmapId, p.pixels);
    made.emplace_back(classId, static_cast<int>(pictures.size()));
    return static_cast<int>(pictures.size());
}
