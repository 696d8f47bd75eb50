// Draws the program's icon for a desktop's menus and file managers: `make_icon <folder>
// <size>...` writes <folder>/<size>/talvane.png for each size. The picture is a landscape
// seen through a lens, its right half warmed as by a filter, on the windows' dark grey tile
// with their orange accent as the lens's rim.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

struct Rgba {
    double r = 0, g = 0, b = 0, a = 0;
};

Rgba Mix(const Rgba& a, const Rgba& b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba Hex(unsigned rgb) { return {double(rgb >> 16 & 255), double(rgb >> 8 & 255), double(rgb & 255), 255}; }

// The palette: the windows' greys and accent, a clear sky and a northern landscape.
const Rgba kTileTop = Hex(0x414141), kTileBottom = Hex(0x2a2a2a), kTileEdge = Hex(0x5a5a5a);
const Rgba kAccent = Hex(0xfca313);
const Rgba kSkyTop = Hex(0x3f78c4), kSkyLow = Hex(0xa8cdf0), kSun = Hex(0xfff1c4);
const Rgba kFarHills = Hex(0x5a7d99), kNearHills = Hex(0x2f5a3c), kWater = Hex(0x2c5f8a);
const Rgba kWarm = Hex(0xe0903a);

double Clamp01(double v) { return std::min(1.0, std::max(0.0, v)); }

// Signed distance to a rounded square of half-size `h` and corner radius `r`, centred at 0.5.
double RoundedSquare(double x, double y, double h, double r) {
    const double qx = std::fabs(x - 0.5) - (h - r), qy = std::fabs(y - 0.5) - (h - r);
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    return outside + std::min(std::max(qx, qy), 0.0) - r;
}

// The landscape inside the lens, at (x, y) of the unit square.
Rgba Landscape(double x, double y) {
    Rgba c = Mix(kSkyTop, kSkyLow, Clamp01((y - 0.15) / 0.5));
    if (std::hypot(x - 0.62, y - 0.40) < 0.075) c = kSun;
    const double far =
        0.56 - 0.10 * std::exp(-std::pow((x - 0.36) / 0.12, 2)) - 0.05 * std::exp(-std::pow((x - 0.7) / 0.1, 2));
    if (y > far) c = kFarHills;
    const double near = 0.64 - 0.07 * std::exp(-std::pow((x - 0.22) / 0.16, 2));
    if (y > near) c = kNearHills;
    if (y > 0.72) c = Mix(kWater, kSkyLow, 0.25 * std::sin(y * 90.0) * std::sin(y * 90.0));
    // The filtered half: the picture warmed, as the split view shows a filter beside the original.
    if (x + 0.35 * (y - 0.5) > 0.5) {
        const double grey = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
        c = Mix(Rgba{grey, grey, grey, 255}, kWarm, 0.45);
        c = Mix(c, Rgba{grey, grey, grey, 255}, 0.3);
    }
    return c;
}

// The icon's colour at (x, y) of the unit square; straight alpha.
Rgba Icon(double x, double y) {
    const double tile = RoundedSquare(x, y, 0.46, 0.12);
    if (tile > 0) return {};
    Rgba c = Mix(kTileTop, kTileBottom, Clamp01((y - 0.04) / 0.92));
    if (tile > -0.012) c = kTileEdge;
    const double d = std::hypot(x - 0.5, y - 0.5);
    if (d < 0.37) c = kAccent;
    if (d < 0.325) c = Landscape(x, y);
    // The split line between the original and the filtered half.
    if (d < 0.325 && std::fabs(x + 0.35 * (y - 0.5) - 0.5) < 0.008) c = Hex(0xf4f4f4);
    return c;
}

// Each pixel averages 8 x 8 samples, so edges are smooth at every size.
std::vector<unsigned char> Draw(int size) {
    constexpr int kSamples = 8;
    std::vector<unsigned char> pixels(size_t(size) * size * 4);
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const Rgba c = Icon((px + (sx + 0.5) / kSamples) / size, (py + (sy + 0.5) / kSamples) / size);
                    // Premultiplied, so transparent samples add no colour at the edge.
                    r += c.r * c.a / 255, g += c.g * c.a / 255, b += c.b * c.a / 255, a += c.a;
                }
            unsigned char* out = &pixels[(size_t(py) * size + px) * 4];
            const double n = kSamples * kSamples;
            out[3] = static_cast<unsigned char>(std::lround(a / n));
            const double unpremultiply = a > 0 ? 255 / a : 0;
            out[0] = static_cast<unsigned char>(std::lround(std::min(255.0, r * unpremultiply)));
            out[1] = static_cast<unsigned char>(std::lround(std::min(255.0, g * unpremultiply)));
            out[2] = static_cast<unsigned char>(std::lround(std::min(255.0, b * unpremultiply)));
        }
    return pixels;
}

bool WritePng(const std::string& path, int size, const std::vector<unsigned char>& pixels) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    if (info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < size; ++y) png_write_row(png, &pixels[size_t(y) * size * 4]);
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <folder> <size>...\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    ::mkdir(folder.c_str(), 0755);
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 8 || size > 1024) {
            std::fprintf(stderr, "make_icon: not a size: %s\n", argv[i]);
            return 2;
        }
        const std::string sizeFolder = folder + "/" + argv[i];
        ::mkdir(sizeFolder.c_str(), 0755);
        if (!WritePng(sizeFolder + "/talvane.png", size, Draw(size))) {
            std::fprintf(stderr, "make_icon: cannot write %s/talvane.png\n", sizeFolder.c_str());
            return 1;
        }
    }
    return 0;
}
