// Paints the skin images of the asset package from the key list: flat, light,
// one accent colour. Each "image" row names an entry; its look comes from the
// row's options or, without them, from the file name (btn_/bnt_/check/radio: a
// strip of four state frames). PNG through libpng, BMP (24-bit) by hand.
//
// usage: SkinPainter <package-keys.txt> <output folder>

#include <png.h>
// The words of a title strip are written with FreeType.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Rgba {
    uint8_t r, g, b, a;
};

constexpr Rgba kClear { 0, 0, 0, 0 };
constexpr Rgba kPaper { 0xF4, 0xF6, 0xF8, 0xFF };
constexpr Rgba kWhite { 0xFF, 0xFF, 0xFF, 0xFF };
constexpr Rgba kLine { 0xC9, 0xD1, 0xDA, 0xFF };
constexpr Rgba kAccent { 0x2F, 0x80, 0xED, 0xFF };
constexpr Rgba kAccentTint { 0xE3, 0xEE, 0xFD, 0xFF };
constexpr Rgba kDisabledFill { 0xEE, 0xF0, 0xF2, 0xFF };
constexpr Rgba kDisabledInk { 0xB8, 0xC0, 0xC8, 0xFF };
constexpr Rgba kInk { 0x5B, 0x67, 0x73, 0xFF };

// The four looks of a state strip: normal, over, pressed or checked, disabled.
struct Look {
    Rgba fill, border, glyph;
};
constexpr Look kLooks[4] = {
    { kWhite, kLine, kAccent },
    { kAccentTint, kAccent, kAccent },
    { kAccent, kAccent, kWhite },
    { kDisabledFill, kDisabledInk, kDisabledInk },
};
// A checked box of an eight-frame strip: the pressed face, kept.
constexpr Look kCheckedLook { kAccent, kAccent, kWhite };
constexpr Look kFieldLook { { 0x3A, 0x3F, 0x47, 0xFF }, { 0x5B, 0x67, 0x73, 0xFF }, kWhite };

class Canvas {
public:
    Canvas(int w, int h, Rgba fill = kClear)
        : width(w)
        , height(h)
        , pixels(static_cast<size_t>(w * h), fill)
    {
    }

    // Source-over with coverage.
    void Blend(int x, int y, Rgba c, double coverage)
    {
        if (x < 0 || y < 0 || x >= width || y >= height || coverage <= 0)
            return;
        Rgba& d = pixels[static_cast<size_t>(y * width + x)];
        double a = (c.a / 255.0) * std::min(coverage, 1.0);
        double da = d.a / 255.0;
        double oa = a + da * (1 - a);
        auto mix = [&](uint8_t s, uint8_t t) {
            return oa <= 0 ? uint8_t(0) : static_cast<uint8_t>(std::lround((s * a + t * da * (1 - a)) / oa));
        };
        d = { mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), static_cast<uint8_t>(std::lround(oa * 255)) };
    }

    // Rounded rectangle [x0,x1)×[y0,y1) with radius r; coverage from the signed
    // distance.
    void RoundRect(double x0, double y0, double x1, double y1, double r, Rgba c)
    {
        for (int y = static_cast<int>(y0); y < static_cast<int>(std::ceil(y1)); ++y) {
            for (int x = static_cast<int>(x0); x < static_cast<int>(std::ceil(x1)); ++x) {
                double px = x + 0.5, py = y + 0.5;
                double qx = std::max({ x0 + r - px, px - (x1 - r), 0.0 });
                double qy = std::max({ y0 + r - py, py - (y1 - r), 0.0 });
                double outside = std::sqrt(qx * qx + qy * qy) - r;
                double inside = std::min({ px - x0, x1 - px, py - y0, y1 - py });
                double d = (qx > 0 || qy > 0) ? outside : -inside;
                Blend(x, y, c, 0.5 - d);
            }
        }
    }

    void Circle(double cx, double cy, double radius, Rgba c)
    {
        for (int y = static_cast<int>(cy - radius - 1); y <= static_cast<int>(cy + radius + 1); ++y) {
            for (int x = static_cast<int>(cx - radius - 1); x <= static_cast<int>(cx + radius + 1); ++x) {
                double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) - radius;
                Blend(x, y, c, 0.5 - d);
            }
        }
    }

    // A bordered box: border colour, then the fill inset by one pixel.
    void Box(double x0, double y0, double x1, double y1, double r, Rgba fill, Rgba border)
    {
        RoundRect(x0, y0, x1, y1, r, border);
        RoundRect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, std::max(0.0, r - 1), fill);
    }

    int width, height;
    std::vector<Rgba> pixels;
};

struct ImagePlan {
    std::string key;
    int width { 24 };
    int height { 24 };
    int frames { 1 };
    std::string style; // strip, icon, panel, bar, fill, shadow, stroke,
        // nine1..nine9 with a state
    int state { 0 };
    std::string glyph; // a caption button's sign on every frame: menu, minimise,
        // maximise, restore, close, left, right
    std::string label; // a photo size ("3.5x4"): a sheet of that shape and the size under it
    std::string text; // the words a title strip shows, UTF-8, underscores for spaces
    int insetX { 0 }; // a thumbnail folder's photo window: side and top insets
    int insetY { 0 };
    std::string layoutTemplate; // a collage template's file, beside the key list
    std::vector<std::array<int, 4>> cells; // its cells: left, top, right, bottom in percent
};

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

ImagePlan PlanFromRow(const std::string& key, const std::vector<std::string>& options)
{
    ImagePlan s;
    s.key = key;
    std::string base = Lower(std::filesystem::path(key).stem().string());
    auto starts = [&](const char* p) { return base.rfind(p, 0) == 0; };
    if (starts("btn") || starts("bnt") || base.find("check") != std::string::npos
        || base.find("radio") != std::string::npos) {
        s.style = "strip";
        s.frames = 4;
        s.width = 96;
    } else if (starts("bg") || starts("br_") || base.find("shadow") != std::string::npos
        || base.find("box") != std::string::npos) {
        s.style = "panel";
        s.width = s.height = 32;
    } else {
        s.style = "icon";
    }
    for (const auto& option : options) {
        auto eq = option.find('=');
        std::string name = option.substr(0, eq), value = eq == std::string::npos ? "" : option.substr(eq + 1);
        if (name == "size") {
            std::sscanf(value.c_str(), "%dx%d", &s.width, &s.height);
        } else if (name == "frames") {
            s.frames = std::max(1, std::stoi(value));
            s.style = s.frames > 1 ? "strip" : s.style;
        } else if (name == "style") {
            s.style = value;
        } else if (name == "state") {
            s.state = std::clamp(std::stoi(value), 0, 3);
        } else if (name == "glyph") {
            s.glyph = value;
        } else if (name == "label") {
            s.label = value;
        } else if (name == "text") {
            s.text = value;
            std::replace(s.text.begin(), s.text.end(), '_', ' ');
        } else if (name == "inset") {
            std::sscanf(value.c_str(), "%dx%d", &s.insetX, &s.insetY);
        } else if (name == "template") {
            s.layoutTemplate = value;
        }
    }
    return s;
}

void PaintFrame(Canvas& c, int x0, int w, int h, const Look& look, bool glyph)
{
    c.Box(x0 + 0.5, 0.5, x0 + w - 0.5, h - 0.5, std::min(4.0, h / 4.0), look.fill, look.border);
    if (glyph)
        c.Circle(x0 + w / 2.0, h / 2.0, std::max(2.0, std::min(w, h) / 6.0), look.glyph);
}

// The sign of a caption button drawn in a frame of the strip: thin strokes of
// the look's glyph colour.
void PaintCaptionGlyph(Canvas& c, int x0, int w, int h, const std::string& glyph, Rgba ink)
{
    const double cx = x0 + w / 2.0, cy = h / 2.0, r = std::min(w, h) * 0.25;
    auto line = [&](double xa, double ya, double xb, double yb) {
        const int steps = static_cast<int>(std::hypot(xb - xa, yb - ya) * 4) + 1;
        for (int i = 0; i <= steps; ++i)
            c.Circle(xa + (xb - xa) * i / steps, ya + (yb - ya) * i / steps, 0.6, ink);
    };
    auto frame = [&](double l, double t, double rr, double b) {
        line(l, t, rr, t);
        line(l, t + 1, rr, t + 1);
        line(rr, t, rr, b);
        line(rr, b, l, b);
        line(l, b, l, t);
    };
    if (glyph == "minimise") {
        line(cx - r, cy + r * 0.6, cx + r, cy + r * 0.6);
    } else if (glyph == "maximise") {
        frame(cx - r, cy - r, cx + r, cy + r);
    } else if (glyph == "restore") {
        frame(cx - r, cy - r * 0.4, cx + r * 0.6, cy + r);
        line(cx - r * 0.4, cy - r * 0.4, cx - r * 0.4, cy - r);
        line(cx - r * 0.4, cy - r, cx + r, cy - r);
        line(cx + r, cy - r, cx + r, cy + r * 0.4);
        line(cx + r, cy + r * 0.4, cx + r * 0.6, cy + r * 0.4);
    } else if (glyph == "close") {
        line(cx - r, cy - r, cx + r, cy + r);
        line(cx - r, cy + r, cx + r, cy - r);
    } else if (glyph == "left" || glyph == "right") {
        const double tip = glyph == "left" ? cx - r * 0.6 : cx + r * 0.6;
        const double back = glyph == "left" ? cx + r * 0.5 : cx - r * 0.5;
        line(back, cy - r, tip, cy);
        line(tip, cy, back, cy + r);
    } else if (glyph == "menu") {
        for (int i = -1; i <= 1; ++i)
            line(cx - r, cy + i * r * 0.7, cx + r, cy + i * r * 0.7);
    } else if (glyph == "grid") {
        // The full list: four small squares.
        const double s = r * 0.8, g = r * 0.25;
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                const double l = cx - s - g / 2 + i * (s + g), t = cy - s - g / 2 + j * (s + g);
                c.RoundRect(l, t, l + s, t + s, 1, ink);
            }
    } else if (glyph == "play") {
        for (double y = cy - r; y <= cy + r; y += 0.25) {
            const double reach = (r - std::abs(y - cy)) * 1.6;
            line(cx - r * 0.7, y, cx - r * 0.7 + reach, y);
        }
    } else if (glyph == "smallpic" || glyph == "bigpic") {
        // A photo: a frame with a hill in it, smaller for zooming out.
        const double k = glyph == "smallpic" ? 0.75 : 1.25;
        const double hw = r * k, hh = r * k * 0.8;
        frame(cx - hw, cy - hh, cx + hw, cy + hh);
        line(cx - hw, cy + hh * 0.6, cx - hw * 0.2, cy - hh * 0.1);
        line(cx - hw * 0.2, cy - hh * 0.1, cx + hw * 0.3, cy + hh * 0.4);
        line(cx + hw * 0.2, cy + hh * 0.3, cx + hw * 0.6, cy);
        line(cx + hw * 0.6, cy, cx + hw, cy + hh * 0.4);
    } else if (glyph == "info") {
        c.Circle(cx, cy - r * 0.75, std::max(0.9, r * 0.18), ink);
        line(cx, cy - r * 0.25, cx, cy + r);
        line(cx - r * 0.3, cy + r, cx + r * 0.3, cy + r);
    } else if (glyph == "help") {
        // A question mark: a hook over a short stem, and its dot apart below.
        const double pi = std::acos(-1.0);
        const double hookY = cy - r * 0.7, hookR = r * 0.6;
        for (double a = pi; a < 2.5 * pi - 0.01; a += 0.1)
            line(cx + hookR * std::cos(a), hookY + hookR * std::sin(a), cx + hookR * std::cos(a + 0.1),
                hookY + hookR * std::sin(a + 0.1));
        line(cx, hookY + hookR, cx, cy + r * 0.2);
        c.Circle(cx, cy + r * 0.95, std::max(0.9, r * 0.2), ink);
    } else if (glyph == "layout") {
        // A sheet split into three photo places.
        frame(cx - r, cy - r, cx + r, cy + r);
        line(cx, cy - r, cx, cy + r);
        line(cx, cy, cx + r, cy);
    } else if (glyph == "pencil") {
        for (double d = -0.5; d <= 0.5; d += 0.25)
            line(cx - r * 0.7 + d, cy + r * 0.7 + d, cx + r * 0.7 + d, cy - r * 0.7 + d);
        line(cx - r, cy + r, cx - r * 0.7, cy + r * 0.7);
    } else if (glyph == "chevron") {
        for (int i = 0; i < 2; ++i) {
            const double x = cx - r * 0.6 + i * r * 0.7;
            line(x - r * 0.3, cy - r * 0.6, x + r * 0.2, cy);
            line(x + r * 0.2, cy, x - r * 0.3, cy + r * 0.6);
        }
    } else if (glyph == "refresh") {
        // A circling arrow: an open ring with its head at the top right.
        const double pi = std::acos(-1.0);
        for (double a = -0.35 * pi; a <= 1.45 * pi; a += 0.04)
            line(cx + r * std::cos(a), cy + r * std::sin(a), cx + r * std::cos(a + 0.04), cy + r * std::sin(a + 0.04));
        const double hx = cx + r * std::cos(-0.35 * pi), hy = cy + r * std::sin(-0.35 * pi);
        line(hx, hy, hx - r * 0.55, hy - r * 0.1);
        line(hx, hy, hx + r * 0.05, hy + r * 0.55);
    } else if (glyph == "fullscreen") {
        // Four arrows out of the middle to the corners: the photo takes the whole screen.
        const double a = r * 1.1, head = r * 0.55;
        for (double sx : { -1.0, 1.0 })
            for (double sy : { -1.0, 1.0 }) {
                line(cx + sx * r * 0.25, cy + sy * r * 0.25, cx + sx * a, cy + sy * a);
                line(cx + sx * a, cy + sy * a, cx + sx * (a - head), cy + sy * a);
                line(cx + sx * a, cy + sy * a, cx + sx * a, cy + sy * (a - head));
            }
    } else if (glyph == "tick") {
        // A check mark: down to the notch, then up to the right.
        line(cx - r, cy, cx - r * 0.3, cy + r * 0.7);
        line(cx - r * 0.3, cy + r * 0.7, cx + r, cy - r * 0.8);
    } else if (glyph == "note") {
        // Two beamed notes: round heads at the bottom, stems up to the beam.
        for (double hx : { cx - r * 0.55, cx + r * 0.75 }) {
            c.Circle(hx - r * 0.35, cy + r * 0.7, std::max(1.2, r * 0.38), ink);
            line(hx, cy + r * 0.7, hx, cy - r);
        }
        line(cx - r * 0.55, cy - r, cx + r * 0.75, cy - r * 0.8);
        line(cx - r * 0.55, cy - r + 1, cx + r * 0.75, cy - r * 0.8 + 1);
    } else if (glyph == "disk") {
        // A diskette: the case with a cut corner, the shutter at the top, the label below.
        line(cx - r, cy - r, cx + r * 0.6, cy - r);
        line(cx + r * 0.6, cy - r, cx + r, cy - r * 0.6);
        line(cx + r, cy - r * 0.6, cx + r, cy + r);
        line(cx + r, cy + r, cx - r, cy + r);
        line(cx - r, cy + r, cx - r, cy - r);
        frame(cx - r * 0.5, cy - r, cx + r * 0.4, cy - r * 0.35);
        line(cx - r * 0.55, cy + r * 0.2, cx + r * 0.55, cy + r * 0.2);
        line(cx - r * 0.55, cy + r * 0.2, cx - r * 0.55, cy + r);
        line(cx + r * 0.55, cy + r * 0.2, cx + r * 0.55, cy + r);
    }
}

// The pieces of a loading bar, told apart by the file name: the dark box (bg_black_layer_l/m/r,
// or the editor canvas's bg_layer_progressbar_l/m/r), its caption (img_layer_text, or the
// editor's img_later_text: three dots) and the empty and filled track
// (img_btm_progress_off/on_l/m/r, or the editor's img_layer_progressbar_off/on_l/m/r). End
// pieces (_l_ or a final _l, and _r) are rounded on their outer side.
void PaintProgressPiece(Canvas& c, const std::string& stem)
{
    const double w = c.width, h = c.height;
    auto endsWith = [&](const char* tail) {
        const std::string t(tail);
        return stem.size() >= t.size() && stem.compare(stem.size() - t.size(), t.size(), t) == 0;
    };
    const bool leftEnd = stem.find("_l_") != std::string::npos || endsWith("_l");
    const bool rightEnd = stem.find("_r_") != std::string::npos || endsWith("_r");
    auto piece = [&](Rgba colour, double radius) {
        if (leftEnd)
            c.RoundRect(0, 0, w + radius, h, radius, colour);
        else if (rightEnd)
            c.RoundRect(-radius, 0, w, h, radius, colour);
        else
            c.RoundRect(0, 0, w, h, 0, colour);
    };
    if (stem.rfind("bg_black_layer", 0) == 0 || stem.rfind("bg_layer_progressbar", 0) == 0) {
        piece(Rgba { 0x14, 0x15, 0x18, 0xD8 }, 6);
    } else if (stem.rfind("img_layer_text", 0) == 0 || stem.rfind("img_later_text", 0) == 0) {
        for (int i = 0; i < 3; ++i)
            c.Circle(h / 2.0 + i * (w - h) / 2.0, h / 2.0, h / 4.0, Rgba { 0xD8, 0xDD, 0xE3, 0xFF });
    } else if (stem.find("progress_off") != std::string::npos || stem.find("progressbar_off") != std::string::npos) {
        piece(Rgba { 0x5A, 0x5E, 0x66, 0xFF }, h / 2.0);
    } else if (stem.find("progress_on") != std::string::npos || stem.find("progressbar_on") != std::string::npos) {
        piece(kAccent, h / 2.0);
    }
}

// Digits, "x" and "." in a 3 x 5 grid (rows top to bottom, bit 2 the left column).
uint8_t TinyGlyphRow(char ch, int row)
{
    static const uint8_t digits[10][5]
        = { { 7, 5, 5, 5, 7 }, { 2, 6, 2, 2, 7 }, { 7, 1, 7, 4, 7 }, { 7, 1, 7, 1, 7 }, { 5, 5, 7, 1, 1 },
              { 7, 4, 7, 1, 7 }, { 7, 4, 7, 5, 7 }, { 7, 1, 1, 1, 1 }, { 7, 5, 7, 5, 7 }, { 7, 5, 7, 1, 7 } };
    static const uint8_t times[5] = { 0, 5, 2, 5, 0 };
    static const uint8_t dot[5] = { 0, 0, 0, 0, 2 };
    if (ch >= '0' && ch <= '9')
        return digits[ch - '0'][row];
    return ch == 'x' ? times[row] : ch == '.' ? dot[row] : 0;
}

// A photo size on a layout button: a sheet of the size's shape, the size written under it.
void PaintSizeLabel(Canvas& c, int x0, int w, int h, const std::string& label, Rgba ink)
{
    double pw = 0, ph = 0;
    std::sscanf(label.c_str(), "%lfx%lf", &pw, &ph);
    if (pw > 0 && ph > 0) {
        const double boxH = h * 0.5, boxW = boxH * pw / ph;
        const double left = x0 + (w - boxW) / 2, top = h * 0.12;
        c.Box(left, top, left + boxW, top + boxH, 1, Rgba { 0xFF, 0xFF, 0xFF, 0xFF }, ink);
    }
    const int scale = 2;
    const int textW = static_cast<int>(label.size()) * 4 * scale - scale;
    int x = x0 + (w - textW) / 2;
    const int y = static_cast<int>(h * 0.72);
    for (char ch : label) {
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col)
                if (TinyGlyphRow(ch, row) & (4 >> col))
                    c.RoundRect(x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale, 0, ink);
        x += 4 * scale;
    }
}

// A small pane pictogram in the accent colour: a clock (the recent photos), a star (the
// important ones), a framed photo (the basket) or three dots (more photos than shown).
void PaintPictogram(Canvas& c, const std::string& glyph)
{
    const double cx = c.width / 2.0, cy = c.height / 2.0, r = std::min(c.width, c.height) / 2.0 - 1;
    auto line = [&](double xa, double ya, double xb, double yb, Rgba ink) {
        const int steps = static_cast<int>(std::hypot(xb - xa, yb - ya) * 4) + 1;
        for (int i = 0; i <= steps; ++i)
            c.Circle(xa + (xb - xa) * i / steps, ya + (yb - ya) * i / steps, 0.7, ink);
    };
    if (glyph == "clock") {
        c.Circle(cx, cy, r, kAccent);
        c.Circle(cx, cy, r - 1.5, kWhite);
        line(cx, cy, cx, cy - r * 0.6, kAccent);
        line(cx, cy, cx + r * 0.45, cy + r * 0.2, kAccent);
    } else if (glyph == "star") {
        // Five points, each joined to the point two steps on, filled by the strokes.
        double x[5], y[5];
        for (int i = 0; i < 5; ++i) {
            const double a = -std::acos(-1.0) / 2 + i * 2 * std::acos(-1.0) / 5;
            x[i] = cx + r * std::cos(a);
            y[i] = cy + r * std::sin(a);
        }
        for (int i = 0; i < 5; ++i)
            line(x[i], y[i], x[(i + 2) % 5], y[(i + 2) % 5], kAccent);
        c.Circle(cx, cy + r * 0.1, r * 0.38, kAccent);
    } else if (glyph == "photo") {
        c.Box(0.5, 1.5, c.width - 0.5, c.height - 1.5, 1.5, kAccentTint, kAccent);
        c.Circle(c.width * 0.34, c.height * 0.4, c.width * 0.1, kAccent);
        line(c.width * 0.2, c.height * 0.78, c.width * 0.5, c.height * 0.5, kAccent);
        line(c.width * 0.5, c.height * 0.5, c.width * 0.8, c.height * 0.78, kAccent);
    } else if (glyph == "exclamation") {
        // A warning mark: a round accent face with a white stroke and dot.
        c.Circle(cx, cy, r, kAccent);
        line(cx, cy - r * 0.55, cx, cy + r * 0.12, kWhite);
        line(cx + 0.5, cy - r * 0.55, cx + 0.5, cy + r * 0.12, kWhite);
        c.Circle(cx + 0.25, cy + r * 0.48, std::max(1.0, r * 0.13), kWhite);
    } else if (glyph == "more") {
        for (int i = -1; i <= 1; ++i)
            c.Circle(cx + i * c.width * 0.18, cy, std::max(1.5, c.height / 12.0), Rgba { 0x78, 0x78, 0x78, 0xFF });
    }
}

// The four frames (normal, over, pressed, disabled) of a pane section's title band, stretched
// by the section button: a flat grey band a little darker under the pointer and when pressed.
void PaintTitleBand(Canvas& c)
{
    constexpr Rgba kBands[4] = { { 0xDE, 0xDD, 0xDD, 0xFF }, { 0xD0, 0xCF, 0xCF, 0xFF }, { 0xC4, 0xC3, 0xC3, 0xFF },
        { 0xDE, 0xDD, 0xDD, 0xFF } };
    const double fw = c.width / 4.0;
    for (int i = 0; i < 4; ++i) {
        c.RoundRect(i * fw, 0, (i + 1) * fw, c.height, 0, kBands[i]);
        c.RoundRect(i * fw, c.height - 1, (i + 1) * fw, c.height, 0, Rgba { 0xC5, 0xC4, 0xC4, 0xFF });
    }
}

// Four frames of a small solid triangle on a clear ground, pointing `glyph` (right, down).
void PaintArrowStrip(Canvas& c, const std::string& glyph)
{
    const double fw = c.width / 4.0, h = c.height;
    const Rgba inks[4]
        = { { 0x5A, 0x5C, 0x62, 0xFF }, { 0x2F, 0x80, 0xED, 0xFF }, { 0x1E, 0x5F, 0xB8, 0xFF }, kDisabledInk };
    for (int i = 0; i < 4; ++i) {
        const double cx = i * fw + fw / 2, cy = h / 2, r = std::min(fw, h) * 0.3;
        for (double t = 0; t <= 1.0; t += 0.05) {
            const double half = r * (1 - t);
            for (double u = -half; u <= half; u += 0.25) {
                if (glyph == "down")
                    c.Circle(cx + u, cy - r * 0.5 + r * t, 0.5, inks[i]);
                else
                    c.Circle(cx - r * 0.5 + r * t, cy + u, 0.5, inks[i]);
            }
        }
    }
}

// A folder of the browsing panes: a tab on the left of a flat box, in the accent colours.
// The full-screen notice's plate: a dark translucent rounded box; the viewer writes its text.
void PaintNotice(Canvas& c)
{
    c.Box(
        0.5, 0.5, c.width - 0.5, c.height - 0.5, 10, Rgba { 0x14, 0x16, 0x1B, 0xE0 }, Rgba { 0x5A, 0x60, 0x6E, 0xFF });
}

void PaintFolder(Canvas& c)
{
    const double w = c.width, h = c.height;
    c.Box(0.5, 0.5, w * 0.45, h * 0.35, 1.0, kAccent, kAccent);
    c.Box(0.5, h * 0.2, w - 0.5, h - 0.5, 1.5, kAccentTint, kAccent);
    c.RoundRect(1.5, h * 0.2 + 2, w - 1.5, h * 0.2 + 3, 0, kWhite);
}

// ---- pictures of the thumbnail cells: folders, the way up, archives, badge digits ----

constexpr Rgba kFolderBack { 0x9C, 0xC2, 0xF6, 0xFF };
constexpr Rgba kFolderBackSelected { 0xB8, 0xD4, 0xFA, 0xFF };
constexpr Rgba kFolderFront { 0x2F, 0x80, 0xED, 0xFF };
constexpr Rgba kFolderFrontSelected { 0x4B, 0x93, 0xF3, 0xFF };
constexpr Rgba kFolderEdge { 0x2A, 0x70, 0xD0, 0xFF };
constexpr Rgba kFolderHighlight { 0x7F, 0xB3, 0xF7, 0xFF };

// The share of a folder picture's height where the front pocket begins.
constexpr double kPocketTop = 0.58;

// A folder's back: a tab on the left and a panel under it. With a window (insets above zero) the
// panel is left open where the folder's photo shows through.
void PaintFolderBack(Canvas& c, bool selected, int windowX, int windowY)
{
    const double w = c.width, h = c.height;
    const Rgba back = selected ? kFolderBackSelected : kFolderBack;
    const double tab = std::max(4.0, h * 0.1);
    c.RoundRect(1, 0.5, w * 0.42, tab + 4, 3, back);
    c.RoundRect(0.5, tab, w - 0.5, h - 0.5, 4, back);
    if (windowX > 0 && windowY > 0) {
        // Clear the photo window down to the pocket, which covers the rest.
        for (int y = windowY; y < static_cast<int>(h * kPocketTop) + 2; ++y)
            for (int x = windowX; x < c.width - windowX; ++x)
                c.pixels[static_cast<size_t>(y * c.width + x)] = kClear;
    } else {
        // An empty folder: one white sheet standing in it.
        const double inset = std::max(4.0, w * 0.08);
        c.Box(inset, tab + 3, w - inset, h * 0.8, 1.5, kWhite, kLine);
    }
}

// The folder's front pocket over the lower part of the picture, with a light top edge.
void PaintFolderPocket(Canvas& c, bool selected)
{
    const double w = c.width, h = c.height, top = h * kPocketTop;
    c.RoundRect(0.5, top, w - 0.5, h - 0.5, 4, kFolderEdge);
    c.RoundRect(0.5, top + 1, w - 0.5, h - 0.5, 4, selected ? kFolderFrontSelected : kFolderFront);
    c.RoundRect(3, top + 2, w - 3, top + 3, 0, kFolderHighlight);
}

void PaintThumbFolder(Canvas& c, bool selected, bool overlay, int insetX, int insetY)
{
    PaintFolderBack(c, selected, overlay ? insetX : 0, overlay ? insetY : 0);
    PaintFolderPocket(c, selected);
}

void StrokeLine(Canvas& c, double xa, double ya, double xb, double yb, double radius, Rgba ink)
{
    const int steps = static_cast<int>(std::hypot(xb - xa, yb - ya) * 3) + 1;
    for (int i = 0; i <= steps; ++i)
        c.Circle(xa + (xb - xa) * i / steps, ya + (yb - ya) * i / steps, radius, ink);
}

// The way up: an open folder outline with an arrow pointing up in it.
void PaintUpFolder(Canvas& c, bool selected)
{
    const double w = c.width, h = c.height;
    const Rgba ink = selected ? kFolderFrontSelected : kFolderFront;
    const double tab = std::max(4.0, h * 0.1);
    c.RoundRect(1, 0.5, w * 0.42, tab + 4, 3, selected ? kFolderBackSelected : kFolderBack);
    c.Box(0.5, tab, w - 0.5, h - 0.5, 4, selected ? kAccentTint : kWhite, ink);
    const double cx = w / 2, stroke = std::max(1.5, w / 40.0);
    const double top = h * 0.3, bottom = h * 0.8, arm = std::min(w, h) * 0.18;
    StrokeLine(c, cx, top, cx, bottom, stroke, ink);
    StrokeLine(c, cx, top, cx - arm, top + arm, stroke, ink);
    StrokeLine(c, cx, top, cx + arm, top + arm, stroke, ink);
}

// An archive: a closed box with a zip running down its middle.
void PaintArchiveBox(Canvas& c, bool selected)
{
    const double w = c.width, h = c.height;
    const Rgba lid { 0x8A, 0x97, 0xA8, 0xFF };
    const Rgba body = selected ? Rgba { 0xC6, 0xD9, 0xF7, 0xFF } : Rgba { 0xB4, 0xBF, 0xCC, 0xFF };
    c.RoundRect(0.5, h * 0.12, w - 0.5, h - 0.5, 4, lid);
    c.RoundRect(1.5, h * 0.12 + h * 0.14, w - 1.5, h - 1.5, 3, body);
    const double cx = w / 2, tooth = std::max(2.0, h / 30.0);
    for (double y = h * 0.12 + 2; y < h - 3; y += tooth * 2)
        c.RoundRect(cx - tooth * 1.5, y, cx + tooth * 1.5, y + tooth, 0.5, Rgba { 0x4E, 0x5A, 0x68, 0xFF });
    c.RoundRect(cx - tooth * 2.5, h * 0.45, cx + tooth * 2.5, h * 0.45 + tooth * 4, 1.5, kAccent);
}

// The archive type's mark in the box's corner: an accent tag with a white stripe.
void PaintArchiveIcon(Canvas& c)
{
    const double w = c.width, h = c.height;
    c.Box(0.5, 0.5, w - 0.5, h - 0.5, std::max(2.0, w / 8), kAccent, kFolderEdge);
    c.RoundRect(w * 0.2, h * 0.42, w * 0.8, h * 0.58, 1, kWhite);
}

// Digits 0 to 9 in a 5 x 7 grid (rows top to bottom, bit 4 the left column).
uint8_t DigitRow(int digit, int row)
{
    static const uint8_t rows[10][7] = { { 14, 17, 19, 21, 25, 17, 14 }, { 4, 12, 4, 4, 4, 4, 14 },
        { 14, 17, 1, 2, 4, 8, 31 }, { 31, 2, 4, 2, 1, 17, 14 }, { 2, 6, 10, 18, 31, 2, 2 },
        { 31, 16, 30, 1, 1, 17, 14 }, { 6, 8, 16, 30, 17, 17, 14 }, { 31, 1, 2, 4, 8, 8, 8 },
        { 14, 17, 17, 14, 17, 17, 14 }, { 14, 17, 17, 15, 1, 2, 12 } };
    return rows[digit][row];
}

// One digit of a badge: the glyph fills the image less a right gap column (and a one-pixel
// ring when outlined, drawn in dark ink so white digits read on any picture).
void PaintDigit(Canvas& c, int digit, Rgba ink, bool outlined)
{
    const double margin = outlined ? 1 : 0;
    const double sx = (c.width - 2 * margin) / 6.0, sy = (c.height - 2 * margin) / 7.0;
    auto cells = [&](double grow, Rgba colour) {
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (DigitRow(digit, row) & (16 >> col))
                    c.RoundRect(margin + col * sx - grow, margin + row * sy - grow, margin + (col + 1) * sx + grow,
                        margin + (row + 1) * sy + grow, 0, colour);
    };
    if (outlined)
        cells(1, Rgba { 0x10, 0x2A, 0x55, 0xB0 });
    cells(0, ink);
}

// Signs of the photo tools of the bottom tool window, in a frame of a state strip: turning left
// or right (an open circle with an arrow head), changing many at once (stacked sheets), the
// basket and deleting (a bin); the thumbnail sizes (a small and a large photo). `face` is the
// frame's fill. False for a sign it does not know.
bool PaintPhotoToolGlyph(Canvas& c, int x0, int w, int h, const std::string& glyph, Rgba ink, Rgba face)
{
    const double cx = x0 + w / 2.0, cy = h / 2.0, r = std::min(w, h) * 0.28;
    auto line = [&](double xa, double ya, double xb, double yb) {
        const int steps = static_cast<int>(std::hypot(xb - xa, yb - ya) * 4) + 1;
        for (int i = 0; i <= steps; ++i)
            c.Circle(xa + (xb - xa) * i / steps, ya + (yb - ya) * i / steps, 0.65, ink);
    };
    if (glyph == "turnleft" || glyph == "turnright") {
        // Three quarters of a circle, open at the top, the head at the end the turn goes to.
        const double pi = std::acos(-1.0);
        const double side = glyph == "turnleft" ? -1.0 : 1.0;
        const double from = -pi / 2 + side * 0.35, to = from + side * 1.5 * pi;
        const int steps = 60;
        for (int i = 0; i <= steps; ++i) {
            const double a = from + (to - from) * i / steps;
            c.Circle(cx + r * std::cos(a) * -side, cy + r * std::sin(a), 0.7, ink);
        }
        const double ex = cx + r * std::cos(from) * -side, ey = cy + r * std::sin(from);
        line(ex, ey, ex - side * r * 0.6, ey - r * 0.45);
        line(ex, ey, ex - side * r * 0.65, ey + r * 0.35);
        return true;
    }
    if (glyph == "smallphoto" || glyph == "largephoto") {
        // A photo drawn on whole pixels, so it stays sharp at 10 to 16 pixels: a frame with a
        // hill and a sun, smaller for the smaller thumbnails.
        const int side = glyph == "smallphoto" ? std::max(6, std::min(w, h) - 6) : std::max(8, std::min(w, h) - 4);
        const int fw = side, fh = side * 3 / 4 + 1;
        const int l = x0 + (w - fw) / 2, t = (h - fh) / 2, rr = l + fw, b = t + fh;
        c.RoundRect(l, t, rr, t + 1, 0, ink);
        c.RoundRect(l, b - 1, rr, b, 0, ink);
        c.RoundRect(l, t, l + 1, b, 0, ink);
        c.RoundRect(rr - 1, t, rr, b, 0, ink);
        const int hill = std::max(2, (fh - 2) / 2), mid = l + fw / 3 + 1;
        for (int k = 0; k < hill; ++k) {
            // Rows from the bottom edge up, narrower as they rise.
            const int half = hill - k;
            c.RoundRect(std::max(l + 1, mid - half), b - 2 - k, std::min(rr - 1, mid + half), b - 1 - k, 0, ink);
        }
        c.Circle(rr - 2.5 - fw / 8.0, t + 2.5 + fh / 10.0, std::max(0.8, fw / 10.0), ink);
        return true;
    }
    if (glyph == "sheets") {
        for (int i = 2; i >= 0; --i) {
            const double l = cx - r + i * r * 0.3, t = cy - r + (2 - i) * r * 0.3, s = r * 1.35;
            c.RoundRect(l, t, l + s, t + s, 1, ink);
            if (i > 0)
                c.RoundRect(l + 1.2, t + 1.2, l + s - 1.2, t + s - 1.2, 0.5, face);
        }
        return true;
    }
    if (glyph == "basket") {
        line(cx - r, cy - r * 0.1, cx + r, cy - r * 0.1);
        line(cx - r, cy - r * 0.1, cx - r * 0.7, cy + r);
        line(cx + r, cy - r * 0.1, cx + r * 0.7, cy + r);
        line(cx - r * 0.7, cy + r, cx + r * 0.7, cy + r);
        for (double x : { -0.35, 0.0, 0.35 })
            line(cx + r * x, cy + r * 0.15, cx + r * x * 0.85, cy + r * 0.8);
        line(cx - r * 0.6, cy - r * 0.1, cx - r * 0.2, cy - r * 0.8);
        line(cx + r * 0.6, cy - r * 0.1, cx + r * 0.2, cy - r * 0.8);
        return true;
    }
    if (glyph == "original") {
        // "1:1": two ones with a colon between them.
        for (double side : { -1.0, 1.0 }) {
            const double x = cx + side * r * 0.75;
            line(x, cy - r * 0.75, x, cy + r * 0.75);
            line(x, cy - r * 0.75, x - r * 0.3, cy - r * 0.45);
        }
        c.Circle(cx, cy - r * 0.3, 0.9, ink);
        c.Circle(cx, cy + r * 0.4, 0.9, ink);
        return true;
    }
    if (glyph == "fit") {
        // The four corners of a frame the photo is fitted into.
        const double a = r * 0.95, arm = r * 0.55;
        for (double sx : { -1.0, 1.0 })
            for (double sy : { -1.0, 1.0 }) {
                line(cx + sx * a, cy + sy * a, cx + sx * (a - arm), cy + sy * a);
                line(cx + sx * a, cy + sy * a, cx + sx * a, cy + sy * (a - arm));
            }
        return true;
    }
    if (glyph == "sizelock") {
        // A padlock: the kept size.
        c.RoundRect(cx - r * 0.7, cy - r * 0.05, cx + r * 0.7, cy + r * 0.85, 1, ink);
        const double pi = std::acos(-1.0);
        for (int i = 0; i <= 24; ++i) {
            const double t = pi + pi * i / 24;
            c.Circle(cx + r * 0.45 * std::cos(t), cy - r * 0.05 + r * 0.6 * std::sin(t), 0.6, ink);
        }
        return true;
    }
    if (glyph == "bin") {
        line(cx - r, cy - r * 0.65, cx + r, cy - r * 0.65);
        line(cx - r * 0.3, cy - r, cx + r * 0.3, cy - r);
        line(cx - r * 0.75, cy - r * 0.5, cx - r * 0.6, cy + r);
        line(cx + r * 0.75, cy - r * 0.5, cx + r * 0.6, cy + r);
        line(cx - r * 0.6, cy + r, cx + r * 0.6, cy + r);
        for (double x : { -0.25, 0.25 })
            line(cx + r * x, cy - r * 0.3, cx + r * x, cy + r * 0.7);
        return true;
    }
    return false;
}

// A piece of a thumbnail-size slider, told apart by the file name: the track, empty
// ("progress_back", grey) or filled ("progress", the accent), its left and right ends rounded;
// the knob ("btn": four frames, normal, over, pressed, disabled); the ground behind it ("bg",
// the colour of the bar). The track is a thin band across the middle of the piece; dark for the dark band of
// the tool window.
void PaintSliderPiece(Canvas& c, const std::string& stem, int frames, bool dark)
{
    const double w = c.width, h = c.height;
    if (stem.find("btn") != std::string::npos) {
        const int n = std::max(1, frames);
        const double fw = w / n, radius = std::min(fw, h) / 2.0 - 0.5;
        constexpr Rgba kRims[4] = { { 0x8A, 0x93, 0x9E, 0xFF }, kAccent, kAccent, kDisabledInk };
        constexpr Rgba kFaces[4] = { kWhite, kAccentTint, kAccent, kDisabledFill };
        for (int i = 0; i < n; ++i) {
            const double x = i * fw + fw / 2.0;
            c.Circle(x, h / 2.0, radius, kRims[std::min(i, 3)]);
            c.Circle(x, h / 2.0, radius - 1.2, kFaces[std::min(i, 3)]);
        }
        return;
    }
    if (stem.find("bg") != std::string::npos) {
        // The ground of the bar the slider stands on.
        c.RoundRect(0, 0, w, h, 0, dark ? Rgba { 0x22, 0x22, 0x22, 0xFF } : kPaper);
        return;
    }
    // The side bar's bars: "bar_off" empty, "bar_on" and "colorbar" filled; piece 01 (or "_l")
    // the left end, 04 (or "_r") the right end.
    const bool sideBar = stem.find("bar_o") != std::string::npos || stem.find("colorbar") != std::string::npos;
    const bool filled = sideBar ? stem.find("bar_off") == std::string::npos : stem.find("back") == std::string::npos;
    const Rgba empty = dark ? Rgba { 0x55, 0x5A, 0x66, 0xFF } : Rgba { 0xC4, 0xCA, 0xD3, 0xFF };
    const Rgba colour = filled ? kAccent : empty;
    const double band = std::max(3.0, std::round(h / 4.0)), top = std::floor((h - band) / 2.0);
    const bool leftEnd = stem.find("left") != std::string::npos
        || (sideBar && (stem.ends_with("_01") || stem.ends_with("_l")));
    const bool rightEnd = stem.find("right") != std::string::npos && !sideBar;
    if (leftEnd)
        c.RoundRect(0, top, w + band, top + band, band / 2.0, colour);
    else if (rightEnd || (sideBar && (stem.ends_with("_04") || stem.ends_with("_r"))))
        c.RoundRect(-band, top, w, top + band, band / 2.0, colour);
    else
        c.RoundRect(0, top, w, top + band, 0, colour);
}

// The separator between groups of the bottom toolbar (a groove: a line and its light edge) and
// the size grip of its corner (dots along the diagonal).
void PaintToolbarMark(Canvas& c, bool grip)
{
    const double w = c.width, h = c.height;
    if (!grip) {
        c.RoundRect(0, 0, std::ceil(w / 2), h, 0, kLine);
        c.RoundRect(std::ceil(w / 2), 0, w, h, 0, kWhite);
        return;
    }
    for (int row = 0; row < 3; ++row)
        for (int col = 2 - row; col < 3; ++col) {
            const double x = w - 2 - (2 - col) * 4, y = h - 2 - (2 - row) * 4;
            c.Circle(x + 0.8, y + 0.8, 0.9, kWhite);
            c.Circle(x, y, 0.9, kInk);
        }
}

// A piece of the TIFF page-count box, told apart by the file name (left, center, right): a dark
// translucent box rounded at its ends.
void PaintTiffBoxPiece(Canvas& c, const std::string& stem)
{
    const double w = c.width, h = c.height, r = std::min(4.0, h / 3);
    const Rgba box { 0x1A, 0x1C, 0x22, 0xC8 };
    if (stem.find("left") != std::string::npos)
        c.RoundRect(0, 0, w + r, h, r, box);
    else if (stem.find("right") != std::string::npos)
        c.RoundRect(-r, 0, w, h, r, box);
    else
        c.RoundRect(0, 0, w, h, 0, box);
}

// The pieces of a skin scroll bar. A piece is told apart by its file name; the families name
// theirs differently, so each look carries its own naming table.
enum class ScrollPiece { Arrow, Track, Grip, ThumbTop, ThumbBottom, ThumbMiddle };

struct ScrollPieceName {
    const char* part; // found anywhere in the lower-case file name; the first match wins
    ScrollPiece piece;
};

// Arrow signs: a triangle of dots, or one of stacked one-pixel rows.
enum class ArrowSign { Dotted, Stacked };

// How far a thumb or its grip stays off the bar's long edges: the largest of a minimum, a share
// of the frame's shorter side and a share of the bar's width.
struct ScrollInset {
    double minimum;
    double shareOfShorter;
    double shareOfWidth;
};

// One family of scroll-bar pieces. State pieces are four frames (normal, over, pressed,
// disabled) along the piece's long side: side by side for a vertical bar, stacked for a
// horizontal one; a single-frame piece named "dim" is the disabled look alone.
struct ScrollLook {
    const char* style; // the key's style=
    int frames; // frames of every state piece; 0: as the key says
    bool downOnly; // the family's bars run down only: frames side by side whatever the piece's shape
    std::vector<ScrollPieceName> names; // a name matching none is the thumb's middle
    Rgba track;
    Rgba arrowFace[4];
    Rgba arrowInk[4];
    ArrowSign sign;
    Rgba thumb[4];
    Rgba grip[4];
    ScrollInset thumbInset;
    ScrollInset gripInset;
};

constexpr Rgba kScrollTrack { 0xF5, 0xF6, 0xF7, 0xFF };
constexpr Rgba kScrollArrowInk { 0x6E, 0x76, 0x80, 0xFF };
constexpr Rgba kLightFace { 0xDD, 0xE0, 0xE6, 0xFF };
constexpr Rgba kDarkFace { 0x3A, 0x3E, 0x49, 0xFF };
constexpr Rgba kDarkTrack { 0x2E, 0x31, 0x3A, 0xFF };

// "scroll": the tree's bars (Up/Down/Left/Right_Btn, back, Thumb_Top/Bottom/Middle/Line);
// "darkscroll": the TIFF page strip; "lightscroll": the thumbnail lists.
const ScrollLook kScrollLooks[] = {
    { "scroll", 4, false,
        { { "back", ScrollPiece::Track }, { "btn", ScrollPiece::Arrow }, { "line", ScrollPiece::Grip },
            { "top", ScrollPiece::ThumbTop }, { "bottom", ScrollPiece::ThumbBottom } },
        kScrollTrack, { kScrollTrack, kAccentTint, kAccent, kScrollTrack },
        { kScrollArrowInk, kScrollArrowInk, kWhite, kDisabledInk }, ArrowSign::Dotted,
        { { 0xC2, 0xC7, 0xCE, 0xFF }, { 0x9F, 0xA8, 0xB4, 0xFF }, kAccent, { 0xDD, 0xE0, 0xE4, 0xFF } },
        { kScrollTrack, kScrollTrack, kWhite, kScrollTrack }, { 2, 0.2, 0 }, { 2, 0.2, 0 } },
    { "darkscroll", 0, true,
        { { "arrow", ScrollPiece::Arrow }, { "bg", ScrollPiece::Track }, { "back", ScrollPiece::Track },
            { "line", ScrollPiece::Grip }, { "top", ScrollPiece::ThumbTop }, { "btm", ScrollPiece::ThumbBottom } },
        kDarkTrack, { kDarkFace, kDarkFace, kDarkFace, kDarkFace },
        { { 0xA8, 0xAF, 0xBD, 0xFF }, kWhite, kAccent, { 0x5A, 0x60, 0x6C, 0xFF } }, ArrowSign::Stacked,
        { { 0x6B, 0x72, 0x80, 0xFF }, { 0x8A, 0x92, 0xA0, 0xFF }, kAccent, { 0x4A, 0x4F, 0x5A, 0xFF } },
        { kDarkTrack, kDarkTrack, kDarkTrack, kDarkTrack }, { 1, 0, 0 }, { 0, 0, 0.25 } },
    { "lightscroll", 0, true,
        { { "arrow", ScrollPiece::Arrow }, { "btn", ScrollPiece::Arrow }, { "bg", ScrollPiece::Track },
            { "back", ScrollPiece::Track }, { "line", ScrollPiece::Grip }, { "top", ScrollPiece::ThumbTop },
            { "btm", ScrollPiece::ThumbBottom }, { "bottom", ScrollPiece::ThumbBottom } },
        kLightFace, { kLightFace, kLightFace, kLightFace, kLightFace }, { kInk, kAccent, kAccent, kDisabledInk },
        ArrowSign::Stacked, { { 0xAE, 0xB4, 0xBE, 0xFF }, { 0x92, 0x99, 0xA5, 0xFF }, kAccent, kDisabledFill },
        { kWhite, kWhite, kWhite, kWhite }, { 1, 0, 0 }, { 0, 0, 0.25 } },
};

const ScrollLook* ScrollLookOf(const std::string& style)
{
    for (const ScrollLook& look : kScrollLooks)
        if (style == look.style)
            return &look;
    return nullptr;
}

ScrollPiece ScrollPieceOf(const ScrollLook& look, const std::string& stem)
{
    for (const ScrollPieceName& name : look.names)
        if (stem.find(name.part) != std::string::npos)
            return name.piece;
    return ScrollPiece::ThumbMiddle;
}

enum class ArrowWay { Up, Down, Left, Right };

// From the name's first word; otherwise up when the name says up or ends in 01.
ArrowWay ArrowWayOf(const std::string& stem)
{
    if (stem.rfind("up", 0) == 0)
        return ArrowWay::Up;
    if (stem.rfind("down", 0) == 0)
        return ArrowWay::Down;
    if (stem.rfind("left", 0) == 0)
        return ArrowWay::Left;
    if (stem.rfind("right", 0) == 0)
        return ArrowWay::Right;
    const bool up
        = stem.find("up") != std::string::npos || (stem.size() >= 2 && stem.compare(stem.size() - 2, 2, "01") == 0);
    return up ? ArrowWay::Up : ArrowWay::Down;
}

// One frame of a piece: its box and whether the bar runs down (frames side by side).
struct ScrollFrame {
    double x0, y0, x1, y1;
    bool across;
    double Width() const { return x1 - x0; }
    double Height() const { return y1 - y0; }
    double BarWidth() const { return across ? Width() : Height(); }
};

double InsetOf(const ScrollInset& inset, const ScrollFrame& f)
{
    return std::max(
        { inset.minimum, std::min(f.Width(), f.Height()) * inset.shareOfShorter, f.BarWidth() * inset.shareOfWidth });
}

// A small solid triangle of dots pointing out of the bar.
void PaintDottedArrow(Canvas& c, const ScrollFrame& f, ArrowWay way, Rgba ink)
{
    const double cx = (f.x0 + f.x1) / 2, cy = (f.y0 + f.y1) / 2, r = std::min(f.Width(), f.Height()) * 0.22;
    for (double t = 0; t <= 1.0; t += 0.1) {
        const double half = r * t;
        for (double u = -half; u <= half; u += 0.5) {
            double x = cx, y = cy;
            if (way == ArrowWay::Up)
                x += u, y += -r * 0.6 + r * 1.2 * t;
            else if (way == ArrowWay::Down)
                x += u, y += r * 0.6 - r * 1.2 * t;
            else if (way == ArrowWay::Left)
                x += -r * 0.6 + r * 1.2 * t, y += u;
            else
                x += r * 0.6 - r * 1.2 * t, y += u;
            c.Circle(x, y, 0.6, ink);
        }
    }
}

// A triangle of one-pixel rows; its families' bars run down only, so left and right draw as down.
void PaintStackedArrow(Canvas& c, const ScrollFrame& f, ArrowWay way, Rgba ink)
{
    const bool up = way == ArrowWay::Up;
    const double cx = (f.x0 + f.x1) / 2, cy = (f.y0 + f.y1) / 2, half = f.Width() * 0.3, rise = f.Height() * 0.2;
    // From the wide base to the tip: the tip is on top for an up arrow.
    for (double t = 0; t <= 1.0; t += 0.05) {
        const double y = cy + (up ? 1 : -1) * rise * (1 - 2 * t);
        c.RoundRect(cx - half * (1 - t), y, cx + half * (1 - t), y + 1, 0, ink);
    }
}

// Three short grip lines across the thumb.
void PaintGrip(Canvas& c, const ScrollFrame& f, double inset, Rgba ink)
{
    const double midX = (f.x0 + f.x1) / 2, midY = (f.y0 + f.y1) / 2;
    for (int k = -1; k <= 1; ++k) {
        if (f.across)
            c.RoundRect(f.x0 + inset, midY + k * 2 - 0.5, f.x1 - inset, midY + k * 2 + 0.5, 0, ink);
        else
            c.RoundRect(midX + k * 2 - 0.5, f.y0 + inset, midX + k * 2 + 0.5, f.y1 - inset, 0, ink);
    }
}

// The thumb is narrower than the bar; its caps are rounded on their outer end.
void PaintThumb(Canvas& c, const ScrollFrame& f, ScrollPiece piece, double inset, Rgba fill)
{
    const double r = 3;
    double l = f.across ? f.x0 + inset : f.x0, t = f.across ? f.y0 : f.y0 + inset;
    double rr = f.across ? f.x1 - inset : f.x1, b = f.across ? f.y1 : f.y1 - inset;
    if (piece == ScrollPiece::ThumbTop)
        f.across ? b += r : rr += r;
    else if (piece == ScrollPiece::ThumbBottom)
        f.across ? t -= r : l -= r;
    const double radius = piece == ScrollPiece::ThumbMiddle ? 0 : r;
    // Paint only inside the frame: the rounded shape overhangs on the inner end.
    Canvas shape(c.width, c.height);
    shape.RoundRect(l, t, rr, b, radius, fill);
    for (int y = static_cast<int>(f.y0); y < static_cast<int>(f.y1); ++y)
        for (int x = static_cast<int>(f.x0); x < static_cast<int>(f.x1); ++x)
            c.pixels[static_cast<size_t>(y * c.width + x)] = shape.pixels[static_cast<size_t>(y * c.width + x)];
}

void PaintScrollPiece(Canvas& c, const std::string& stem, int keyFrames, const ScrollLook& look)
{
    const ScrollPiece piece = ScrollPieceOf(look, stem);
    if (piece == ScrollPiece::Track) {
        c.RoundRect(0, 0, c.width, c.height, 0, look.track);
        return;
    }
    const int frames = std::max(1, look.frames ? look.frames : keyFrames);
    const bool dim = stem.find("dim") != std::string::npos;
    const bool across = look.downOnly || c.width > c.height;
    const double fw = across ? c.width / frames : c.width;
    const double fh = across ? c.height : c.height / frames;
    for (int i = 0; i < frames; ++i) {
        const int state = frames > 1 ? std::min(i, 3) : (dim ? 3 : 0);
        const double x0 = across ? i * fw : 0, y0 = across ? 0 : i * fh;
        const ScrollFrame f { x0, y0, x0 + fw, y0 + fh, across };
        switch (piece) {
        case ScrollPiece::Arrow:
            c.RoundRect(f.x0, f.y0, f.x1, f.y1, 0, look.arrowFace[state]);
            if (look.sign == ArrowSign::Dotted)
                PaintDottedArrow(c, f, ArrowWayOf(stem), look.arrowInk[state]);
            else
                PaintStackedArrow(c, f, ArrowWayOf(stem), look.arrowInk[state]);
            break;
        case ScrollPiece::Grip: PaintGrip(c, f, InsetOf(look.gripInset, f), look.grip[state]); break;
        default: PaintThumb(c, f, piece, InsetOf(look.thumbInset, f), look.thumb[state]); break;
        }
    }
}

// A disabled scroll arrow drawn on its own (a list that does not scroll still shows its bar): the
// thumbnail lists' light arrow in its disabled state, pointing as the glyph says (up or down).
void PaintDimScrollArrow(Canvas& c, const std::string& glyph)
{
    PaintScrollPiece(c, glyph == "up" ? "up_arrow_dim" : "down_arrow_dim", 1, *ScrollLookOf("lightscroll"));
}

// ---- the browser header: its band, its buttons, the address bar and the navigator strip ----

// The header's colours: the band, the input field sunk into it, the lit and dim texts.
constexpr Rgba kHeaderBand { 0x36, 0x38, 0x3E, 0xFF };
constexpr Rgba kHeaderEdge { 0x24, 0x26, 0x2A, 0xFF };
constexpr Rgba kFieldFill { 0x2C, 0x2E, 0x34, 0xFF };
constexpr Rgba kFieldEdge { 0x1E, 0x1F, 0x23, 0xFF };
constexpr Rgba kCrumbHover { 0x4E, 0x51, 0x59, 0xFF };
constexpr Rgba kCrumbPressed { 0x20, 0x22, 0x26, 0xFF };
constexpr Rgba kCrumbArrowHover { 0x44, 0x47, 0x4F, 0xFF };
constexpr Rgba kTextDim { 0x9A, 0x9B, 0x9F, 0xFF };

// The frame index of a file name's piece: "_l_" left end, "_r_" right end, else the middle.
int PieceSide(const std::string& stem)
{
    if (stem.find("_l_") != std::string::npos)
        return -1;
    if (stem.find("_r_") != std::string::npos)
        return 1;
    return 0;
}

// A piece of a rounded bar cut into left end, middle and right end: the end pieces carry the
// rounded corners on their outer side, the middle is plain.
void PaintBarPiece(Canvas& c, int x0, int w, int side, double radius, Rgba fill, Rgba border)
{
    const double h = c.height;
    Canvas piece(w, c.height);
    if (side < 0)
        piece.Box(0, 0, w + radius + 2, h, radius, fill, border);
    else if (side > 0)
        piece.Box(-radius - 2, 0, w, h, radius, fill, border);
    else
        piece.Box(-4, 0, w + 4, h, 0, fill, border);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgba& p = piece.pixels[static_cast<size_t>(y * w + x)];
            c.Blend(x0 + x, y, p, 1.0);
        }
}

// Thin strokes of `ink` (the header buttons' signs).
void StrokePath(Canvas& c, std::initializer_list<std::pair<double, double>> points, double radius, Rgba ink)
{
    const std::pair<double, double>* last = nullptr;
    for (const auto& p : points) {
        if (last)
            StrokeLine(c, last->first, last->second, p.first, p.second, radius, ink);
        last = &p;
    }
}

// A solid triangle pointing `dir` (left, right, down) centred on (cx, cy), `r` from its centre.
void SolidTriangle(Canvas& c, double cx, double cy, double r, const std::string& dir, Rgba ink)
{
    for (double t = 0; t <= 1.0; t += 0.04) {
        const double half = r * (1 - t);
        for (double u = -half; u <= half; u += 0.25) {
            if (dir == "down")
                c.Circle(cx + u, cy - r * 0.5 + r * t, 0.5, ink);
            else if (dir == "left")
                c.Circle(cx + r * 0.5 - r * t, cy + u, 0.5, ink);
            else
                c.Circle(cx - r * 0.5 + r * t, cy + u, 0.5, ink);
        }
    }
}

// The header's band: the dark face and a darker line at its foot, stretched sideways.
void PaintHeaderBand(Canvas& c)
{
    c.RoundRect(0, 0, c.width, c.height, 0, kHeaderBand);
    c.RoundRect(0, c.height - 1, c.width, c.height, 0, kHeaderEdge);
}

// The four frames (normal, over, pressed or checked, disabled) of a header button on the dark
// band, each with its sign: left, right (back, next), down (history), sort (a caption at the
// left and a small down mark at the right), names (a photo with its name line under it).
void PaintHeaderButton(Canvas& c, const std::string& glyph)
{
    struct DarkLook {
        Rgba fill, border, ink;
    };
    const DarkLook looks[4] = {
        { { 0x42, 0x45, 0x4C, 0xFF }, { 0x50, 0x53, 0x5B, 0xFF }, { 0xD2, 0xD4, 0xD8, 0xFF } },
        { { 0x54, 0x58, 0x61, 0xFF }, { 0x68, 0x6C, 0x76, 0xFF }, kWhite },
        { kAccent, kAccent, kWhite },
        { { 0x3C, 0x3E, 0x44, 0xFF }, { 0x42, 0x44, 0x4A, 0xFF }, { 0x6E, 0x70, 0x76, 0xFF } },
    };
    const int fw = c.width / 4;
    const double h = c.height;
    for (int i = 0; i < 4; ++i) {
        const DarkLook& look = looks[i];
        const double x0 = i * fw;
        c.Box(x0 + 0.5, 0.5, x0 + fw - 0.5, h - 0.5, 3, look.fill, look.border);
        const double cx = x0 + fw / 2.0, cy = h / 2.0, r = std::min<double>(fw, h) * 0.22;
        if (glyph == "left" || glyph == "right") {
            const double tip = glyph == "left" ? cx - r * 0.7 : cx + r * 0.7;
            const double back = glyph == "left" ? cx + r * 0.5 : cx - r * 0.5;
            StrokePath(c, { { back, cy - r }, { tip, cy }, { back, cy + r } }, 0.9, look.ink);
        } else if (glyph == "down") {
            SolidTriangle(c, cx, cy + 0.5, r * 0.9, "down", look.ink);
        } else if (glyph == "sort") {
            SolidTriangle(c, x0 + fw - 10, cy + 0.5, 3.5, "down", look.ink);
        } else if (glyph == "names") {
            // A photo with a hill, and a name line under it.
            const double l = cx - r * 1.1, rr = cx + r * 1.1, t = cy - r * 1.1, b = cy + r * 0.4;
            StrokePath(c, { { l, t }, { rr, t }, { rr, b }, { l, b }, { l, t } }, 0.6, look.ink);
            StrokePath(c, { { l + 1, b - 1 }, { cx - r * 0.2, t + r * 0.6 }, { rr - 1, b - 1 } }, 0.5, look.ink);
            StrokeLine(c, l, cy + r * 1.1, rr, cy + r * 1.1, 0.7, look.ink);
        }
    }
}

// The address bar's field (img_Top_input_l/m/r): sunk into the header band, rounded at its ends.
void PaintInputField(Canvas& c, const std::string& stem)
{
    PaintBarPiece(c, 0, c.width, PieceSide(stem), 3, kFieldFill, kFieldEdge);
}

// The caps of an address item's lit face (btn_Top_input_name_l/m/r), four cells: none (the
// item at rest shows no face), over, pressed or open, over its arrow part.
void PaintCrumbCap(Canvas& c, const std::string& stem)
{
    const int fw = c.width / 4;
    const int side = PieceSide(stem);
    const Rgba faces[4] = { kClear, kCrumbHover, kCrumbPressed, kCrumbArrowHover };
    for (int i = 1; i < 4; ++i)
        PaintBarPiece(c, i * fw, fw, side, 2, faces[i], faces[i]);
}

// An address item's arrow part (btn_Top_input_arrow_02/03), four cells: the current folder's
// (lit), over, open (pointing down on the pressed face), the other folders' (dim).
void PaintCrumbArrow(Canvas& c)
{
    const int fw = c.width / 4;
    const double cy = c.height / 2.0;
    for (int i = 0; i < 4; ++i) {
        const double x0 = i * fw;
        if (i == 1)
            PaintBarPiece(c, i * fw, fw, 1, 2, kCrumbHover, kCrumbHover);
        if (i == 2)
            PaintBarPiece(c, i * fw, fw, 1, 2, kCrumbPressed, kCrumbPressed);
        SolidTriangle(c, x0 + fw / 2.0, cy, 3.2, i == 2 ? "down" : "right", i == 3 ? kTextDim : kWhite);
    }
}

// The chevron's folder (btn_Top_folder_01), four cells: at rest (dim), over, pressed, dim: a
// small folder and two marks pointing left to the folders that did not fit.
void PaintCrumbFolder(Canvas& c)
{
    const int fw = c.width / 4;
    const double h = c.height;
    for (int i = 0; i < 4; ++i) {
        const double x0 = i * fw + 3;
        const Rgba ink = i == 1 || i == 2 ? kWhite : kTextDim;
        const double top = h / 2.0 - 5;
        c.RoundRect(x0, top, x0 + 6, top + 2, 0.5, ink);
        c.Box(x0, top + 1.5, x0 + 14, top + 11, 1, Rgba { ink.r, ink.g, ink.b, 0x50 }, ink);
        for (int k = 0; k < 2; ++k) {
            const double x = x0 + 18 + k * 4;
            StrokePath(c, { { x + 2.5, h / 2.0 - 3 }, { x, h / 2.0 }, { x + 2.5, h / 2.0 + 3 } }, 0.6, ink);
        }
    }
}

// The address bar's drop-down arrow (btn_Top_input_arrow_01), four cells: at rest, over,
// pressed, dim.
void PaintCrumbDropdown(Canvas& c)
{
    const int fw = c.width / 4;
    const double h = c.height;
    const Rgba faces[4] = { kClear, kCrumbHover, kCrumbPressed, kClear };
    for (int i = 0; i < 4; ++i) {
        if (faces[i].a)
            PaintBarPiece(c, i * fw, fw, 1, 2, faces[i], faces[i]);
        SolidTriangle(c, i * fw + fw / 2.0, h / 2.0, 3.5, "down", i == 1 || i == 2 ? kWhite : kTextDim);
    }
}

// The navigator's slider track (bg_sliderbar_l/m/r): a dark groove with rounded ends.
void PaintNaviTrack(Canvas& c, const std::string& stem)
{
    const Rgba groove { 0x46, 0x48, 0x4E, 0xFF };
    PaintBarPiece(c, 0, c.width, PieceSide(stem), c.height / 2.0, groove, groove);
}

// The navigator's grip: its caps (img_btm_sliderbar_l/r_05_normal/over/pressed) in the state
// of the file name, its middle (img_btm_sliderbar_m_05) as four cells: normal, over, pressed,
// hidden slider.
void PaintNaviGrip(Canvas& c, const std::string& stem)
{
    const Rgba faces[4]
        = { { 0x96, 0x98, 0x9E, 0xFF }, { 0xC8, 0xCA, 0xD0, 0xFF }, kAccent, { 0x96, 0x98, 0x9E, 0xFF } };
    const int side = PieceSide(stem);
    if (side == 0) {
        const int fw = c.width / 4;
        for (int i = 0; i < 4; ++i)
            c.RoundRect(i * fw, 0, (i + 1) * fw, c.height, 0, faces[i]);
        return;
    }
    const int state = stem.find("over") != std::string::npos ? 1 : stem.find("pressed") != std::string::npos ? 2 : 0;
    PaintBarPiece(c, 0, c.width, side, c.height / 2.0, faces[state], faces[state]);
}

// The navigator's page arrows (btn_btm_image_l/r_01), four cells: normal, over, pressed,
// disabled: a chevron on the dark band, lit under the pointer.
void PaintNaviArrow(Canvas& c, const std::string& glyph)
{
    const int fw = c.width / 4;
    const double h = c.height;
    const Rgba inks[4] = { { 0xA0, 0xA0, 0xA0, 0xFF }, kWhite, kWhite, { 0x5A, 0x5C, 0x62, 0xFF } };
    for (int i = 0; i < 4; ++i) {
        const double cx = i * fw + fw / 2.0, cy = h / 2.0, r = 5;
        if (i == 2)
            c.RoundRect(i * fw + 1, 2, (i + 1) * fw - 1, h - 2, 3, Rgba { 0xFF, 0xFF, 0xFF, 0x28 });
        const double tip = glyph == "left" ? cx - r * 0.5 : cx + r * 0.5;
        const double back = glyph == "left" ? cx + r * 0.5 : cx - r * 0.5;
        StrokePath(c, { { back, cy - r }, { tip, cy }, { back, cy + r } }, 1.0, inks[i]);
    }
}

// A navigator cell without its thumbnail yet (img_btm_noimage_01): a grey face with a faint photo.
// A collage template's thumbnail: the page white with a thin border, each cell a photo-blue
// box at its percentages, one pixel of page between neighbours.
void PaintLayoutThumbnail(Canvas& c, const std::vector<std::array<int, 4>>& cells)
{
    c.Box(0, 0, c.width, c.height, 0, kWhite, kLine);
    const double inner = 2;
    const double w = c.width - 2 * inner, h = c.height - 2 * inner;
    for (const auto& cell : cells) {
        const double x0 = inner + w * cell[0] / 100.0 + 1, y0 = inner + h * cell[1] / 100.0 + 1;
        const double x1 = inner + w * cell[2] / 100.0 - 1, y1 = inner + h * cell[3] / 100.0 - 1;
        if (x1 > x0 && y1 > y0)
            c.RoundRect(x0, y0, x1, y1, 0, kAccent);
    }
}

// The cells of a template file: each object's "left", "top", "right" and "bottom" numbers (a
// missing one counts as 0). Empty when the file cannot be read.
std::vector<std::array<int, 4>> ReadTemplateCells(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::stringstream all;
    all << file.rdbuf();
    const std::string text = all.str();
    std::vector<std::array<int, 4>> cells;
    static const char* const kNames[4] = { "\"left\"", "\"top\"", "\"right\"", "\"bottom\"" };
    for (size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1)) {
        const size_t close = text.find('}', open);
        if (close == std::string::npos)
            break;
        const std::string object = text.substr(open, close - open);
        std::array<int, 4> cell {};
        for (int i = 0; i < 4; ++i) {
            const size_t at = object.find(kNames[i]);
            if (at == std::string::npos)
                continue;
            const size_t colon = object.find(':', at);
            if (colon != std::string::npos)
                cell[static_cast<size_t>(i)] = std::atoi(object.c_str() + colon + 1);
        }
        cells.push_back(cell);
    }
    return cells;
}

void PaintNaviNoImage(Canvas& c)
{
    const double w = c.width, h = c.height;
    c.RoundRect(0, 0, w, h, 0, Rgba { 0x5A, 0x5C, 0x62, 0xFF });
    const Rgba ink { 0x80, 0x83, 0x8A, 0xFF };
    StrokePath(c,
        { { w * 0.3, h * 0.3 }, { w * 0.7, h * 0.3 }, { w * 0.7, h * 0.7 }, { w * 0.3, h * 0.7 },
            { w * 0.3, h * 0.3 } },
        0.6, ink);
    StrokePath(c, { { w * 0.32, h * 0.66 }, { w * 0.45, h * 0.45 }, { w * 0.55, h * 0.58 }, { w * 0.68, h * 0.48 } },
        0.6, ink);
}

// The file name of a plan's entry without its extension, in lower case.
std::string Stem(const ImagePlan& s)
{
    return Lower(std::filesystem::path(s.key).stem().string());
}

// A corner mask of the main frame: the windows cut away its key-coloured (magenta) pixels, those
// outside the rounded corner; the rest is paper. The corner is the one the name gives ("top" or
// "btm", then "_l_" or "_r_"); the radius is the picture's smaller side.
void PaintCornerMask(Canvas& c, const std::string& stem)
{
    constexpr Rgba kKey { 0xFF, 0x00, 0xFF, 0xFF };
    const bool right = stem.find("_r_") != std::string::npos;
    const bool bottom = stem.find("btm") != std::string::npos;
    const double r = std::min(c.width, c.height);
    const double cx = right ? c.width - r : r;
    const double cy = bottom ? c.height - r : r;
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const bool beyond = (right ? px > cx : px < cx) && (bottom ? py > cy : py < cy);
            // Hard edged: the window region takes whole pixels.
            const bool cut = beyond && std::hypot(px - cx, py - cy) > r;
            c.pixels[static_cast<size_t>(y * c.width + x)] = cut ? kKey : kPaper;
        }
    }
}

// A photo frame drawn over a photo: an opaque white mount of `border` pixels with a grey rim
// and a soft inner line, the window inside left clear so the photo shows through.
void PaintPhotoFrame(Canvas& c, int border)
{
    border = std::max(1, border);
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const int d = std::min({ x, y, c.width - 1 - x, c.height - 1 - y });
            if (d >= border)
                continue;
            Rgba colour { 0xF4, 0xF1, 0xEA, 0xFF };
            if (d == 0)
                colour = Rgba { 0x9A, 0x96, 0x8E, 0xFF };
            else if (d == border - 1)
                colour = Rgba { 0xC8, 0xC3, 0xB8, 0xFF };
            c.Blend(x, y, colour, 1.0);
        }
    }
}

// A backdrop behind the slideshow's prints: a vertical gradient with faint horizontal bands, a
// cool night blue for the fly-in collage, a warm plaster wall for the hanging prints.
void PaintBackdrop(Canvas& c, const std::string& stem)
{
    const bool wall = stem.find("hanging") != std::string::npos;
    const Rgba top = wall ? Rgba { 0xD9, 0xC8, 0xA9, 0xFF } : Rgba { 0x1E, 0x2A, 0x3C, 0xFF };
    const Rgba bottom = wall ? Rgba { 0xB5, 0x9E, 0x7A, 0xFF } : Rgba { 0x07, 0x0B, 0x12, 0xFF };
    for (int y = 0; y < c.height; ++y) {
        const double f = c.height > 1 ? double(y) / (c.height - 1) : 0;
        const double band = (y / 16) % 2 == 0 ? 0.0 : 6.0;
        auto mix = [&](uint8_t a, uint8_t b) {
            return static_cast<uint8_t>(std::clamp(a + (b - a) * f - band, 0.0, 255.0));
        };
        const Rgba colour { mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), 0xFF };
        for (int x = 0; x < c.width; ++x)
            c.Blend(x, y, colour, 1.0);
    }
}

// One piece of a decorative photo frame ("frame_NN/01_top_left.png", "bg_top.png" ...): a band
// whose shade follows the distance from the outer edge (dark rim, body, light bead, soft inner
// shadow); corners mitre the two bands. The frame number picks the colour and the pattern, so
// that the frames of the frame panel differ.
void PaintFramePiece(Canvas& c, const std::string& key)
{
    static constexpr Rgba kWoods[] = { { 0x8B, 0x5A, 0x2B, 0xFF }, { 0x3A, 0x3F, 0x47, 0xFF },
        { 0xC9, 0xA2, 0x4D, 0xFF }, { 0xF2, 0xEE, 0xE6, 0xFF }, { 0x5E, 0x7D, 0x4F, 0xFF },
        { 0x2F, 0x80, 0xED, 0xFF }, { 0xB0, 0x3A, 0x2E, 0xFF }, { 0x6B, 0x4E, 0x8C, 0xFF } };
    const std::string folder = std::filesystem::path(key).parent_path().filename().string();
    const int number = folder.size() > 6 ? std::atoi(folder.c_str() + 6) : 2;
    const Rgba base = kWoods[number % 8];
    const int pattern = (number / 8) % 3;
    const std::string stem = Lower(std::filesystem::path(key).stem().string());
    const bool top = stem.find("top") != std::string::npos, bottom = stem.find("bottom") != std::string::npos;
    const bool left = stem.find("left") != std::string::npos, right = stem.find("right") != std::string::npos;
    const bool corner = stem[0] == '0';
    auto shade = [](Rgba colour, double f) {
        auto ch = [&](uint8_t v) {
            return static_cast<uint8_t>(std::clamp(f >= 0 ? v + (255 - v) * f : v * (1 + f), 0.0, 255.0));
        };
        return Rgba { ch(colour.r), ch(colour.g), ch(colour.b), colour.a };
    };
    const int thickness = corner ? c.width : (top || bottom) ? c.height : c.width;
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            // Distance from the outer edge(s) of the piece, and the position along the band.
            int d = thickness;
            if (top)
                d = std::min(d, y);
            if (bottom)
                d = std::min(d, c.height - 1 - y);
            if (left && (corner || !(top || bottom)))
                d = std::min(d, x);
            if (right && (corner || !(top || bottom)))
                d = std::min(d, c.width - 1 - x);
            const int along = (top || bottom) && !corner ? x : y;
            Rgba colour;
            if (d < 2)
                colour = shade(base, -0.55);
            else if (d >= thickness - 2)
                colour = Rgba { 0, 0, 0, static_cast<uint8_t>(d == thickness - 1 ? 0x30 : 0x60) };
            else if (d == thickness - 4)
                colour = shade(base, 0.45);
            else
                colour = shade(base, 0.25 - 0.5 * d / thickness);
            if (pattern == 1 && !corner && d >= 4 && d < thickness - 5 && along % 12 < 2)
                colour = shade(base, -0.3);
            if (pattern == 2 && !corner && d == thickness / 2 && along % 6 < 3)
                colour = shade(base, 0.6);
            c.Blend(x, y, colour, 1.0);
        }
    }
    if (corner && number % 2 == 0)
        c.Circle(c.width / 2.0, c.height / 2.0, c.width / 5.0, shade(base, 0.55));
}

// Fills a polygon, each pixel covered as far as its 4 × 4 samples lie inside (even-odd rule).
void FillPolygon(Canvas& c, const std::vector<std::pair<double, double>>& pts, Rgba ink)
{
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            int inside = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const double px = x + (sx + 0.5) / 4, py = y + (sy + 0.5) / 4;
                    bool in = false;
                    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
                        const auto [xi, yi] = pts[i];
                        const auto [xj, yj] = pts[j];
                        if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi)
                            in = !in;
                    }
                    inside += in ? 1 : 0;
                }
            if (inside)
                c.Blend(x, y, ink, inside / 16.0);
        }
}

// The text-and-shape panel's figure tiles by their number: 1 text box, 2 ellipse, 3 rectangle,
// 4 rounded rectangle, 5 and 6 triangles, 7 to 10 arrows (right, left, down, up), 11 to 13
// stars (4, 5, 6 tips), 14 and 15 polygons (4, 5 corners), 16 to 18 speech bubbles; from 11 on
// the picture numbered n is that of figure kind n - 1.
void PaintFigureTile(Canvas& c, int number)
{
    const Rgba ink { 0x3A, 0x3F, 0x47, 0xFF };
    const double m = 3, l = m, t = m, r = c.width - m, b = c.height - m;
    const double cx = c.width / 2.0, cy = c.height / 2.0, R = (r - l) / 2;
    const auto ring = [&](int corners, double inner) {
        std::vector<std::pair<double, double>> pts;
        const int n = inner > 0 ? corners * 2 : corners;
        for (int i = 0; i < n; ++i) {
            const double radius = inner > 0 && i % 2 ? R * inner : R;
            const double a = -M_PI / 2 + 2 * M_PI * i / n;
            pts.push_back({ cx + radius * std::cos(a), cy + radius * std::sin(a) });
        }
        FillPolygon(c, pts, ink);
    };
    const auto arrow = [&](bool horizontal, bool forward) {
        // Along x for a horizontal arrow, along y otherwise; `forward` points right or down.
        std::vector<std::pair<double, double>> pts { { l, cy - 3 }, { cx, cy - 3 }, { cx, t + 1 }, { r, cy },
            { cx, b - 1 }, { cx, cy + 3 }, { l, cy + 3 } };
        for (auto& [x, y] : pts) {
            if (!forward)
                x = c.width - x;
            if (!horizontal)
                std::swap(x, y);
        }
        FillPolygon(c, pts, ink);
    };
    const auto tail = [&](double bottom) { FillPolygon(c, { { l + 4, bottom - 1 }, { l + 5, b + 1 }, { l + 10, bottom - 1 } }, ink); };
    switch (number) {
    case 1:
        c.RoundRect(l, t, r, b, 0, ink);
        c.RoundRect(l + 1.5, t + 1.5, r - 1.5, b - 1.5, 0, kWhite);
        c.RoundRect(cx - 5, t + 4, cx + 5, t + 6, 0, ink);
        c.RoundRect(cx - 1, t + 4, cx + 1, b - 4, 0, ink);
        break;
    case 2: c.Circle(cx, cy, R, ink); break;
    case 3: c.RoundRect(l, t + 2, r, b - 2, 0, ink); break;
    case 4: c.RoundRect(l, t + 2, r, b - 2, 5, ink); break;
    case 5: FillPolygon(c, { { l, b }, { cx, t }, { r, b } }, ink); break;
    case 6: FillPolygon(c, { { l, t }, { l, b }, { r, b } }, ink); break;
    case 7: arrow(true, true); break;
    case 8: arrow(true, false); break;
    case 9: arrow(false, true); break;
    case 10: arrow(false, false); break;
    case 11: ring(4, 0.3); break;
    case 12: ring(5, 0.45); break;
    case 13: ring(6, 0.6); break;
    case 14: ring(4, 0); break;
    case 15: ring(5, 0); break;
    case 16: c.RoundRect(l, t, r, b - 5, 0, ink); tail(b - 5); break;
    case 17: c.RoundRect(l, t, r, b - 5, 4, ink); tail(b - 5); break;
    case 18: c.RoundRect(l, t, r, b - 5, (b - 5 - t) / 2, ink); tail(b - 5); break;
    default: c.Circle(cx, cy, R, ink); break;
    }
}

// A hand cursor on a clear ground: "open" over a photo, "grab" (fingers folded) while the photo
// is panned. Black outline, white inside, so it shows on light and dark photos alike.
void PaintHandCursor(Canvas& c, const std::string& glyph)
{
    const bool grab = glyph == "grab";
    const double k = c.width / 16.0;
    std::vector<std::array<double, 4>> parts = grab
        ? std::vector<std::array<double, 4>> { { 3, 4, 6, 10 }, { 6, 4, 9, 10 }, { 9, 4, 12, 10 }, { 12, 5, 15, 10 },
              { 3, 7, 15, 15 }, { 1, 8, 4, 12 } }
        : std::vector<std::array<double, 4>> { { 3, 1, 6, 10 }, { 6, 0, 9, 10 }, { 9, 1, 12, 10 }, { 12, 3, 15, 10 },
              { 3, 7, 15, 15 }, { 0, 6, 4, 11 } };
    const Rgba black { 0, 0, 0, 0xFF };
    for (const auto& p : parts)
        c.RoundRect(p[0] * k, p[1] * k, p[2] * k, p[3] * k, 1.0 * k, black);
    for (const auto& p : parts)
        c.RoundRect(p[0] * k + 1, p[1] * k + 1, p[2] * k - 1, p[3] * k - 1, 0, kWhite);
}

// The programs' caption face, the one shipped as MiruvoGothic.ttf (the build names its file).
constexpr const char* kCaptionFont = GLIMMORA_CAPTION_FONT;

std::u32string DecodeUtf8(const std::string& s)
{
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        const int extra = b < 0x80 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
        if (extra < 0 || i + extra >= s.size()) {
            ++i; // a stray or cut byte: skipped, not guessed at
            continue;
        }
        char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

// Writes `text` left-aligned from x0 + margin, centred on the height, clipped to the frame's
// width. False when the font cannot be loaded.
bool PaintCaptionText(Canvas& c, int x0, int w, const std::string& text, Rgba ink)
{
    static FT_Library library = nullptr;
    static FT_Face face = nullptr;
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, kCaptionFont, 0, &face) != 0) {
            std::cerr << "SkinPainter: cannot load " << kCaptionFont << ", titles stay plain\n";
            face = nullptr;
        }
    }
    if (!face)
        return false;
    const int pixelSize = std::max(6, c.height - 3);
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    const int descender = static_cast<int>(-face->size->metrics.descender >> 6);
    const int baseline = (c.height - (ascender + descender)) / 2 + ascender;
    constexpr int kMargin = 3;
    int penX = x0 + kMargin;
    const int right = x0 + w;
    for (char32_t cp : DecodeUtf8(text)) {
        if (FT_Load_Char(face, cp, FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot g = face->glyph;
        for (unsigned row = 0; row < g->bitmap.rows; ++row) {
            for (unsigned col = 0; col < g->bitmap.width; ++col) {
                const int x = penX + g->bitmap_left + static_cast<int>(col);
                if (x < x0 || x >= right)
                    continue;
                const uint8_t cover = g->bitmap.buffer[row * g->bitmap.pitch + col];
                c.Blend(x, baseline - g->bitmap_top + static_cast<int>(row), ink, cover / 255.0);
            }
        }
        penX += static_cast<int>(g->advance.x >> 6);
    }
    return true;
}

// A tile of a side-bar panel's grid: a small landscape (sky, hill, sun) in a look that varies
// with the number in its name, so neighbouring tiles differ. "frame" puts it in a band of the
// matching frame's colour, "filter" tints it, "label" is a title strip: its
// words when the row gives them, else a bar of a name's length.
void PaintPanelTile(Canvas& c, const std::string& key, const std::string& glyph, int frames, const std::string& text)
{
    static constexpr Rgba kTints[] = { { 0x2F, 0x80, 0xED, 0xFF }, { 0xE0, 0x8A, 0x2E, 0xFF },
        { 0x4C, 0xA3, 0x5A, 0xFF }, { 0xB0, 0x3A, 0x2E, 0xFF }, { 0x6B, 0x4E, 0x8C, 0xFF },
        { 0x8B, 0x5A, 0x2B, 0xFF }, { 0x3A, 0x3F, 0x47, 0xFF }, { 0xC9, 0xA2, 0x4D, 0xFF } };
    const std::string stem = Lower(std::filesystem::path(key).stem().string());
    int number = 0;
    for (char ch : stem)
        if (ch >= '0' && ch <= '9')
            number = number * 10 + (ch - '0');
    const Rgba tint = kTints[number % 8];
    if (glyph == "label") {
        // One label per state frame; the disabled one is lighter.
        const int n = std::max(1, frames);
        const double fw = static_cast<double>(c.width) / n, w = fw * (0.45 + 0.08 * (number % 7));
        for (int i = 0; i < n; ++i) {
            const Rgba ink = i == 3 ? Rgba { 0xAA, 0xAA, 0xAA, 0xFF } : Rgba { 0x55, 0x55, 0x55, 0xFF };
            // A title with words shows them in the bar's ink; without, the bar stands for them.
            if (!text.empty() && PaintCaptionText(c, static_cast<int>(i * fw), static_cast<int>(fw), text, ink))
                continue;
            c.RoundRect(i * fw + (fw - w) / 2, 1, i * fw + (fw + w) / 2, c.height - 1, 2, ink);
        }
        return;
    }
    if (glyph == "figure") {
        PaintFigureTile(c, number);
        return;
    }
    if (glyph == "anchor") {
        // A page with the third of it the name places a signature at ("icon_top_left"):
        // rows top, center, btm; columns left, center, right.
        const std::string place = stem.substr(stem.find('_') + 1);
        const int row = place.rfind("top", 0) == 0 ? 0 : place.rfind("btm", 0) == 0 ? 2 : 1;
        const int col = place.ends_with("left") ? 0 : place.ends_with("right") ? 2 : 1;
        const Rgba edge { 0x77, 0x77, 0x77, 0xFF };
        c.RoundRect(0, 0, c.width, c.height, 0, edge);
        c.RoundRect(1, 1, c.width - 1, c.height - 1, 0, kWhite);
        const double cw = (c.width - 2) / 3.0, ch = (c.height - 2) / 3.0;
        c.RoundRect(1 + col * cw, 1 + row * ch, 1 + (col + 1) * cw, 1 + (row + 1) * ch, 0, kTints[0]);
        return;
    }
    if (glyph == "sticker") {
        // A round badge with a ring and a dot, on a clear ground.
        const double r = std::min(c.width, c.height) / 2.0 - 1;
        c.Circle(c.width / 2.0, c.height / 2.0, r, tint);
        c.Circle(c.width / 2.0, c.height / 2.0, r * 0.7, kWhite);
        c.Circle(c.width / 2.0, c.height / 2.0, r * 0.3, tint);
        return;
    }
    const double inset = glyph == "frame" ? c.width / 6.0 : 0;
    if (glyph == "frame")
        c.RoundRect(0, 0, c.width, c.height, 0, tint);
    const double l = inset, t = inset, r = c.width - inset, b = c.height - inset;
    const Rgba sky = glyph == "filter" ? Rgba { static_cast<uint8_t>((0xBF + tint.r) / 2),
                                             static_cast<uint8_t>((0xDF + tint.g) / 2),
                                             static_cast<uint8_t>((0xF7 + tint.b) / 2), 0xFF }
                                       : Rgba { 0xBF, 0xDF, 0xF7, 0xFF };
    c.RoundRect(l, t, r, b, 0, sky);
    c.Circle(l + (r - l) * 0.72, t + (b - t) * 0.3, (r - l) * 0.1, Rgba { 0xFF, 0xD2, 0x4A, 0xFF });
    const Rgba hill = glyph == "filter" ? tint : Rgba { 0x4C, 0xA3, 0x5A, 0xFF };
    c.Circle(l + (r - l) * 0.3, b + (b - t) * 0.25, (r - l) * 0.55, hill);
    if (number == 1 && glyph == "frame") {
        // The first frame tile stands for no frame: a plain photo crossed out.
        c.RoundRect(0, 0, c.width, c.height, 0, Rgba { 0xF2, 0xF2, 0xF2, 0xFF });
        for (int i = 2; i < c.width - 2; ++i)
            c.Blend(i, i * c.height / c.width, Rgba { 0xB0, 0x3A, 0x2E, 0xFF }, 1.0);
    }
}

// The number in a file name ("03.png", "07_sample.png"), 0 without digits.
int NumberInName(const std::string& key)
{
    int number = 0;
    for (char ch : std::filesystem::path(key).stem().string())
        if (ch >= '0' && ch <= '9')
            number = number * 10 + (ch - '0');
    return number;
}

// A made-up photo for the slideshow's samples: a sky gradient, a sun or moon, two rows of hills
// and a few trees, in one of eight palettes picked by the number (dawn, noon, dusk, night ...).
void PaintLandscape(Canvas& c, int number)
{
    struct Palette {
        Rgba skyTop, skyBottom, sun, far, near, tree;
    };
    static constexpr Palette kPalettes[] = {
        { { 0x4A, 0x7F, 0xD0, 0xFF }, { 0xBF, 0xDF, 0xF7, 0xFF }, { 0xFF, 0xE0, 0x6A, 0xFF }, { 0x7F, 0xB2, 0x7A, 0xFF }, { 0x3E, 0x8E, 0x4A, 0xFF }, { 0x24, 0x5C, 0x2E, 0xFF } },
        { { 0xF2, 0x8C, 0x5A, 0xFF }, { 0xFB, 0xD8, 0x9C, 0xFF }, { 0xFF, 0xF4, 0xD0, 0xFF }, { 0xA8, 0x6A, 0x5A, 0xFF }, { 0x6E, 0x45, 0x3C, 0xFF }, { 0x3A, 0x26, 0x22, 0xFF } },
        { { 0x0F, 0x1B, 0x3A, 0xFF }, { 0x3A, 0x4E, 0x8A, 0xFF }, { 0xF0, 0xF0, 0xE0, 0xFF }, { 0x26, 0x34, 0x5C, 0xFF }, { 0x14, 0x1E, 0x38, 0xFF }, { 0x0A, 0x10, 0x20, 0xFF } },
        { { 0x6C, 0xC6, 0xF0, 0xFF }, { 0xE8, 0xF6, 0xFC, 0xFF }, { 0xFF, 0xD8, 0x3A, 0xFF }, { 0xE6, 0xD2, 0x9A, 0xFF }, { 0xC8, 0xA8, 0x62, 0xFF }, { 0x7A, 0x9A, 0x3A, 0xFF } },
        { { 0x9A, 0x6A, 0xC8, 0xFF }, { 0xF4, 0xB6, 0xC8, 0xFF }, { 0xFF, 0xF0, 0xC0, 0xFF }, { 0x8A, 0x5E, 0x9A, 0xFF }, { 0x54, 0x3A, 0x6A, 0xFF }, { 0x2E, 0x20, 0x3C, 0xFF } },
        { { 0x8E, 0xB8, 0xD8, 0xFF }, { 0xF0, 0xF4, 0xF8, 0xFF }, { 0xFF, 0xFF, 0xFF, 0xFF }, { 0xD8, 0xE4, 0xEE, 0xFF }, { 0xFF, 0xFF, 0xFF, 0xFF }, { 0x3A, 0x5A, 0x4A, 0xFF } },
        { { 0x2E, 0x86, 0xC8, 0xFF }, { 0x9A, 0xD4, 0xF0, 0xFF }, { 0xFF, 0xE8, 0x80, 0xFF }, { 0x2A, 0x9A, 0xB8, 0xFF }, { 0x1A, 0x6A, 0x9A, 0xFF }, { 0xE8, 0xD8, 0xA8, 0xFF } },
        { { 0xC8, 0x4A, 0x2E, 0xFF }, { 0xF8, 0xC0, 0x6A, 0xFF }, { 0xFF, 0xF0, 0xA0, 0xFF }, { 0xB8, 0x72, 0x2E, 0xFF }, { 0x8A, 0x4A, 0x1E, 0xFF }, { 0x4A, 0x2A, 0x12, 0xFF } },
    };
    const Palette& p = kPalettes[(number + 7) % 8];
    const double w = c.width, h = c.height;
    for (int y = 0; y < c.height; ++y) {
        const double f = c.height > 1 ? double(y) / (c.height - 1) : 0;
        auto mix = [&](uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::lround(a + (b - a) * f)); };
        const Rgba colour { mix(p.skyTop.r, p.skyBottom.r), mix(p.skyTop.g, p.skyBottom.g), mix(p.skyTop.b, p.skyBottom.b), 0xFF };
        for (int x = 0; x < c.width; ++x)
            c.Blend(x, y, colour, 1.0);
    }
    const double sunX = w * (0.2 + 0.08 * (number % 8)), sunY = h * (0.18 + 0.03 * (number % 3));
    c.Circle(sunX, sunY, h * 0.09, p.sun);
    // Hills: rows of heights following two waves whose phase moves with the number.
    auto hills = [&](double base, double amplitude, double waves, Rgba colour) {
        for (int x = 0; x < c.width; ++x) {
            const double t = x / w * 6.2832 * waves + number;
            const double top = h * (base - amplitude * (0.6 * std::sin(t) + 0.4 * std::sin(2.3 * t + 1)));
            for (int y = std::max(0, int(top)); y < c.height; ++y)
                c.Blend(x, y, colour, y == int(top) ? 1 - (top - int(top)) : 1.0);
        }
    };
    hills(0.62, 0.08, 1.3, p.far);
    hills(0.78, 0.07, 0.8, p.near);
    for (int i = 0; i < 3 + number % 3; ++i) {
        const double tx = w * (0.12 + 0.27 * i + 0.05 * (number % 2)), ty = h * (0.74 + 0.03 * (i % 2));
        c.RoundRect(tx - w * 0.006, ty, tx + w * 0.006, ty + h * 0.08, 0, p.tree);
        c.Circle(tx, ty, h * 0.045, p.tree);
    }
}

// Copies `src` onto `dst` at (x0, y0) with an opacity, source over.
void Paste(Canvas& dst, const Canvas& src, int x0, int y0, double opacity = 1.0)
{
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x)
            dst.Blend(x0 + x, y0 + y, src.pixels[static_cast<size_t>(y * src.width + x)], opacity);
}

// A photo of the tile: a small landscape inside a white mount.
void TilePhoto(Canvas& c, double x0, double y0, double w, double h, int number, double opacity = 1.0, int mount = 2)
{
    Canvas photo(std::max(1, int(w)), std::max(1, int(h)), kWhite);
    Canvas inner(std::max(1, int(w) - 2 * mount), std::max(1, int(h) - 2 * mount));
    PaintLandscape(inner, number);
    Paste(photo, inner, mount, mount);
    Paste(c, photo, int(x0), int(y0), opacity);
}

// The thumbnail lists' ground, tiled under the cells: their light grey, one colour throughout.
// A grain would shift under the cells as the list scrolls, and the lists copy a cell's earlier
// drawing only over the same pixels; transparent thumbnails are also composed on that one grey.
void PaintBodyGround(Canvas& c)
{
    for (auto& pixel : c.pixels)
        pixel = Rgba { 0xDD, 0xE0, 0xE6, 0xFF };
}

// The theme dialog's tile pictures ("NN_sample.png", the dialog's order): a dark stage with a
// sketch of what the theme does with two or more photos.
void PaintThemeTile(Canvas& c, int number)
{
    const double w = c.width, h = c.height;
    for (int y = 0; y < c.height; ++y) {
        const uint8_t v = static_cast<uint8_t>(0x2A - 0x16 * y / std::max(1, c.height - 1));
        for (int x = 0; x < c.width; ++x)
            c.Blend(x, y, Rgba { v, static_cast<uint8_t>(v + 2), static_cast<uint8_t>(v + 6), 0xFF }, 1.0);
    }
    const Rgba accent { 0x2F, 0x80, 0xED, 0xFF };
    const double pw = w * 0.56, ph = h * 0.56;
    switch (number) {
    case 1: // Dissolve: one photo fading into the next
        TilePhoto(c, w * 0.12, h * 0.16, pw, ph, 1);
        TilePhoto(c, w * 0.32, h * 0.28, pw, ph, 4, 0.55);
        break;
    case 2: // Carousel: the next photo pushes the current one out
        TilePhoto(c, -w * 0.2, h * 0.22, pw, ph, 1);
        TilePhoto(c, w * 0.44, h * 0.22, pw, ph, 4);
        for (int i = 0; i < 3; ++i)
            c.Circle(w * (0.42 + 0.05 * i), h * 0.88, 2.2, accent);
        break;
    case 3: // Carousel in random directions
        TilePhoto(c, w * 0.05, -h * 0.18, pw, ph, 2);
        TilePhoto(c, w * 0.4, h * 0.42, pw, ph, 5);
        c.Circle(w * 0.5, h * 0.5, 4, accent);
        break;
    case 4: // SnapShot: prints dropped on a pile
        TilePhoto(c, w * 0.08, h * 0.1, pw * 0.8, ph * 0.8, 3, 1.0, 4);
        TilePhoto(c, w * 0.3, h * 0.3, pw * 0.8, ph * 0.8, 6, 1.0, 4);
        TilePhoto(c, w * 0.5, h * 0.18, pw * 0.8, ph * 0.8, 8, 1.0, 4);
        break;
    case 5: { // Stripe: blinds of the next photo over the current one
        Canvas a(int(w * 0.8), int(h * 0.7)), b(int(w * 0.8), int(h * 0.7));
        PaintLandscape(a, 1);
        PaintLandscape(b, 7);
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                if ((x / 12) % 2 == 1)
                    a.pixels[static_cast<size_t>(y * a.width + x)] = b.pixels[static_cast<size_t>(y * b.width + x)];
        Paste(c, a, int(w * 0.1), int(h * 0.15));
        break;
    }
    case 6: // Rotate: the photo turns over
        TilePhoto(c, w * 0.2, h * 0.18, pw * 0.9, ph, 6);
        for (int i = 0; i < 40; ++i) {
            const double t = 3.1416 * (0.2 + 1.4 * i / 40.0);
            c.Circle(w * 0.5 + std::cos(t) * h * 0.42, h * 0.48 - std::sin(t) * h * 0.42, 1.3, accent);
        }
        break;
    case 7: { // Origami: the photo folds in panels
        Canvas a(int(w * 0.78), int(h * 0.64));
        PaintLandscape(a, 5);
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                const int panel = x * 3 / a.width;
                Rgba& px = a.pixels[static_cast<size_t>(y * a.width + x)];
                const double f = panel == 1 ? 0.62 : 1.0;
                px = { uint8_t(px.r * f), uint8_t(px.g * f), uint8_t(px.b * f), px.a };
            }
        Paste(c, a, int(w * 0.11), int(h * 0.18));
        break;
    }
    case 8: // KenBurns: a slow zoom and pan over one photo
        TilePhoto(c, w * 0.1, h * 0.12, w * 0.8, h * 0.76, 4, 1.0, 0);
        // The part the camera moves to: a white outline.
        c.RoundRect(w * 0.42, h * 0.3, w * 0.82, h * 0.3 + 1.5, 0, kWhite);
        c.RoundRect(w * 0.42, h * 0.72 - 1.5, w * 0.82, h * 0.72, 0, kWhite);
        c.RoundRect(w * 0.42, h * 0.3, w * 0.42 + 1.5, h * 0.72, 0, kWhite);
        c.RoundRect(w * 0.82 - 1.5, h * 0.3, w * 0.82, h * 0.72, 0, kWhite);
        break;
    case 9: // PhotoHanging: prints clipped on a line
        for (int x = 0; x < c.width; ++x)
            c.Blend(x, int(h * 0.2 + 6 * std::sin(x / w * 3.1416)), Rgba { 0xE8, 0xE0, 0xD0, 0xFF }, 1.0);
        TilePhoto(c, w * 0.1, h * 0.26, pw * 0.7, ph * 0.9, 2, 1.0, 4);
        TilePhoto(c, w * 0.52, h * 0.3, pw * 0.7, ph * 0.9, 7, 1.0, 4);
        c.RoundRect(w * 0.27, h * 0.18, w * 0.31, h * 0.32, 1, Rgba { 0xC9, 0xA2, 0x4D, 0xFF });
        c.RoundRect(w * 0.69, h * 0.22, w * 0.73, h * 0.36, 1, Rgba { 0xC9, 0xA2, 0x4D, 0xFF });
        break;
    default: // PhotoFly (the gallery): many photos flying in rows
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col)
                TilePhoto(c, w * (0.04 + 0.24 * col) + (row % 2) * 6, h * (0.06 + 0.31 * row), w * 0.2, h * 0.25,
                    row * 4 + col + 1, 0.5 + 0.15 * row, 1);
        break;
    }
}

Canvas Paint(const ImagePlan& s)
{
    Canvas c(s.width, s.height);
    const Look& look = kLooks[s.state];
    if (s.style == "field") {
        // A dark box for a light text drawn over it, one per frame, without a sign.
        const int frame = s.width / std::max(1, s.frames);
        for (int i = 0; i < s.frames; ++i)
            PaintFrame(c, i * frame, frame, s.height, kFieldLook, false);
    } else if (s.style == "strip") {
        int frame = s.width / s.frames;
        for (int i = 0; i < s.frames; ++i) {
            // Eight frames: the four states unchecked, then the four checked.
            const Look& frameLook = s.frames == 8 && i >= 4 && i < 7 ? kCheckedLook : kLooks[s.frames == 8 ? i % 4 : std::min(i, 3)];
            PaintFrame(c, i * frame, frame, s.height, frameLook, s.glyph.empty() && s.label.empty());
            if (!s.label.empty())
                PaintSizeLabel(c, i * frame, frame, s.height, s.label, frameLook.glyph);
            else if (s.glyph.size() > 5 && s.glyph.compare(s.glyph.size() - 5, 5, "-left") == 0)
                // A button with a text beside its sign: the sign in a square at the frame's left.
                PaintCaptionGlyph(c, i * frame + 4, s.height, s.height, s.glyph.substr(0, s.glyph.size() - 5),
                    frameLook.glyph);
            else if (!s.glyph.empty()
                && !PaintPhotoToolGlyph(
                    c, i * frame, frame, s.height, s.glyph, frameLook.glyph, frameLook.fill))
                PaintCaptionGlyph(c, i * frame, frame, s.height, s.glyph, frameLook.glyph);
        }
    } else if (s.style == "checkstrip") {
        // A check box's strip, one square per frame (plain, under the pointer, pressed,
        // disabled); "glyph=tick" is the ticked box's strip.
        const int frame = s.width / std::max(1, s.frames);
        const bool on = s.glyph == "tick";
        for (int i = 0; i < s.frames; ++i) {
            const int state = std::min(i, 3);
            const double x0 = i * frame, w = frame, h = s.height;
            const Rgba border = state == 3 ? kDisabledInk : (on || state == 1 ? kAccent : kInk);
            const Rgba fill = state == 3 ? kDisabledFill : on ? (state == 1 ? Rgba { 0x1F, 0x6C, 0xD6, 0xFF } : kAccent)
                : state == 1 ? kAccentTint : kWhite;
            c.Box(x0 + 0.5, 0.5, x0 + w - 0.5, h - 0.5, 2, fill, border);
            for (double t = 0; on && t <= 1.0; t += 0.05) {
                // Two strokes: down to the notch, then up to the right.
                const double x = t < 0.35 ? x0 + w * (0.22 + t / 0.35 * 0.2) : x0 + w * (0.42 + (t - 0.35) / 0.65 * 0.38);
                const double y = t < 0.35 ? h * (0.5 + t / 0.35 * 0.22) : h * (0.72 - (t - 0.35) / 0.65 * 0.46);
                c.Circle(x, y, std::max(0.8, w / 14.0), state == 3 ? kDisabledInk : kWhite);
            }
        }
    } else if (s.style == "linkstrip") {
        // A text link's strip on the panel's paper (the button draws its text over it); an
        // accent underline under the pointer and when pressed, none when disabled.
        const int frame = s.width / std::max(1, s.frames);
        c.RoundRect(0, 0, s.width, s.height, 0, kPaper);
        for (int i = 0; i < s.frames; ++i)
            if (i == 1 || i == 2)
                c.RoundRect(i * frame + 2, s.height - 1, (i + 1) * frame - 2, s.height, 0, kAccent);
    } else if (s.style == "panel") {
        c.Box(0, 0, s.width, s.height, 3, kPaper, kLine);
    } else if (s.style == "bar") {
        c.RoundRect(0, 0, s.width, s.height, 0, kPaper);
        c.RoundRect(0, s.height - 1, s.width, s.height, 0, kLine);
    } else if (s.style == "close") {
        // A cross on a round button face.
        c.Circle(s.width / 2.0, s.height / 2.0, s.width / 2.0 - 0.5, look.fill);
        for (int i = 0; i < 2; ++i) {
            for (double t = 0.28; t <= 0.72; t += 0.02) {
                double x = s.width * t, y = s.height * (i ? 1 - t : t);
                c.Circle(x, y, 0.9, look.glyph);
            }
        }
    } else if (s.style == "shadow") {
        // A piece of a soft drop shadow: translucent ink.
        c.RoundRect(0, 0, s.width, s.height, 0, Rgba { 0x10, 0x12, 0x16, 0x38 });
    } else if (s.style == "stroke") {
        // A corner of the selection stroke: the accent colour.
        c.RoundRect(0, 0, s.width, s.height, 0, Rgba { 0x1B, 0x90, 0xFF, 0xFF });
    } else if (s.style == "tick" || s.style == "dot") {
        // A check box or radio button face: state 0 off, 1 on, 2 off and disabled,
        // 3 on and disabled.
        bool on = s.state == 1 || s.state == 3;
        bool disabled = s.state >= 2;
        Rgba ink = disabled ? kDisabledInk : kAccent;
        Rgba fill = disabled ? kDisabledFill : (on && s.style == "tick" ? kAccent : kWhite);
        Rgba border = disabled ? kDisabledInk : (on ? kAccent : kLine);
        double w = s.width, h = s.height;
        if (s.style == "tick") {
            c.Box(0.5, 0.5, w - 0.5, h - 0.5, 2.5, fill, border);
            for (double t = 0; on && t <= 1.0; t += 0.05) {
                // Two strokes: down to the notch, then up to the right.
                double x = t < 0.35 ? w * (0.25 + t / 0.35 * 0.17) : w * (0.42 + (t - 0.35) / 0.65 * 0.36);
                double y = t < 0.35 ? h * (0.5 + t / 0.35 * 0.2) : h * (0.7 - (t - 0.35) / 0.65 * 0.42);
                c.Circle(x, y, std::max(0.9, w / 14.0), kWhite);
            }
        } else {
            c.Circle(w / 2.0, h / 2.0, std::min(w, h) / 2.0 - 0.5, border);
            c.Circle(w / 2.0, h / 2.0, std::min(w, h) / 2.0 - 1.5, kWhite);
            if (on)
                c.Circle(w / 2.0, h / 2.0, std::min(w, h) / 4.0, ink);
        }
    } else if (s.style == "band") {
        // The dark band of the photo windows' tool bars, under their white texts.
        c.RoundRect(0, 0, s.width, s.height, 0, Rgba { 0x22, 0x22, 0x22, 0xFF });
    } else if (s.style == "progress") {
        PaintProgressPiece(c, Lower(std::filesystem::path(s.key).stem().string()));
    } else if (s.style == "folder") {
        PaintFolder(c);
    } else if (s.style == "title") {
        PaintTitleBand(c);
    } else if (s.style == "arrow") {
        PaintArrowStrip(c, s.glyph);
    } else if (s.style == "pictogram") {
        PaintPictogram(c, s.glyph);
    } else if (s.style == "dimscrollarrow") {
        PaintDimScrollArrow(c, s.glyph);
    } else if (const ScrollLook* scroll = ScrollLookOf(s.style)) {
        PaintScrollPiece(c, Lower(std::filesystem::path(s.key).stem().string()), s.frames, *scroll);
    } else if (s.style == "cursor") {
        PaintHandCursor(c, s.glyph);
    } else if (s.style == "paneltile") {
        PaintPanelTile(c, s.key, s.glyph, s.frames, s.text);
    } else if (s.style == "framepiece") {
        PaintFramePiece(c, s.key);
    } else if (s.style == "photoframe") {
        PaintPhotoFrame(c, s.insetX);
    } else if (s.style == "backdrop") {
        PaintBackdrop(c, Lower(std::filesystem::path(s.key).stem().string()));
    } else if (s.style == "notice") {
        PaintNotice(c);
    } else if (s.style == "samplephoto") {
        PaintLandscape(c, NumberInName(s.key));
    } else if (s.style == "bodyground") {
        PaintBodyGround(c);
    } else if (s.style == "themetile") {
        PaintThemeTile(c, NumberInName(s.key));
    } else if (s.style == "thumbfolder" || s.style == "thumbfolderfront") {
        PaintThumbFolder(c, s.state == 1, s.style == "thumbfolderfront", s.insetX, s.insetY);
    } else if (s.style == "upfolder") {
        PaintUpFolder(c, s.state == 1);
    } else if (s.style == "archivebox") {
        PaintArchiveBox(c, s.state == 1);
    } else if (s.style == "archiveicon") {
        PaintArchiveIcon(c);
    } else if (s.style == "digit" || s.style == "pagedigit") {
        const int digit = std::clamp(std::atoi(std::filesystem::path(s.key).stem().string().c_str()), 0, 9);
        PaintDigit(c, digit, kWhite, s.style == "digit");
    } else if (s.style == "separator" || s.style == "grip") {
        PaintToolbarMark(c, s.style == "grip");
    } else if (s.style == "bandseparator") {
        // A groove in the dark band of the photo tool window: a dark line beside a faint light one.
        c.RoundRect(0, 0, std::ceil(s.width / 2.0), s.height, 0, Rgba { 0x12, 0x12, 0x14, 0xFF });
        c.RoundRect(std::ceil(s.width / 2.0), 0, s.width, s.height, 0, Rgba { 0x4A, 0x4C, 0x52, 0xFF });
    } else if (s.style == "slider" || s.style == "darkslider") {
        PaintSliderPiece(c, Lower(std::filesystem::path(s.key).stem().string()), s.frames, s.style == "darkslider");
    } else if (s.style == "tiffbox") {
        PaintTiffBoxPiece(c, Lower(std::filesystem::path(s.key).stem().string()));
    } else if (s.style == "cornermask") {
        PaintCornerMask(c, Stem(s));
    } else if (s.style == "headerband") {
        PaintHeaderBand(c);
    } else if (s.style == "headerbutton") {
        PaintHeaderButton(c, s.glyph);
    } else if (s.style == "inputfield") {
        PaintInputField(c, Stem(s));
    } else if (s.style == "crumbcap") {
        PaintCrumbCap(c, Stem(s));
    } else if (s.style == "crumbarrow") {
        PaintCrumbArrow(c);
    } else if (s.style == "crumbfolder") {
        PaintCrumbFolder(c);
    } else if (s.style == "crumbdropdown") {
        PaintCrumbDropdown(c);
    } else if (s.style == "navitrack") {
        PaintNaviTrack(c, Stem(s));
    } else if (s.style == "navigrip") {
        PaintNaviGrip(c, Stem(s));
    } else if (s.style == "naviarrow") {
        PaintNaviArrow(c, s.glyph);
    } else if (s.style == "noimage") {
        PaintNaviNoImage(c);
    } else if (s.style == "layout") {
        PaintLayoutThumbnail(c, s.cells);
    } else if (s.style == "fill") {
        c.RoundRect(0, 0, s.width, s.height, 0, look.fill);
    } else if (s.style.rfind("nine", 0) == 0) {
        // One part of a nine-part frame: corners carry the rounded border, edges a
        // straight border line, the centre the fill.
        int part = s.style.size() > 4 ? s.style[4] - '0' : 5;
        int col = (part - 1) % 3, row = (part - 1) / 3;
        double big = 64;
        double ox = col == 0 ? 0 : col == 1 ? -big / 2 : s.width - big;
        double oy = row == 0 ? 0 : row == 1 ? -big / 2 : s.height - big;
        c.Box(ox, oy, ox + big, oy + big, 5, look.fill, look.border);
    } else {
        c.Circle(s.width / 2.0, s.height / 2.0, std::min(s.width, s.height) / 2.0 - 2, kAccentTint);
        c.Circle(
            s.width / 2.0, s.height / 2.0, std::min(s.width, s.height) / 5.0, s.state == 3 ? kDisabledInk : kAccent);
    }
    return c;
}

bool WritePng(const Canvas& c, const std::filesystem::path& path)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(c.width), static_cast<png_uint_32>(c.height), 8,
        PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < c.height; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(&c.pixels[static_cast<size_t>(y * c.width)]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

// 24-bit BMP over white (the format has no alpha here), bottom-up rows padded
// to 4 bytes.
bool WriteBmp(const Canvas& c, const std::filesystem::path& path)
{
    int stride = (c.width * 3 + 3) & ~3;
    uint32_t dataSize = static_cast<uint32_t>(stride * c.height);
    std::string out;
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    out += "BM";
    put(54 + dataSize, 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(static_cast<uint32_t>(c.width), 4);
    put(static_cast<uint32_t>(c.height), 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(dataSize, 4);
    put(2835, 4);
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    for (int y = c.height - 1; y >= 0; --y) {
        for (int x = 0; x < c.width; ++x) {
            const Rgba& p = c.pixels[static_cast<size_t>(y * c.width + x)];
            auto over = [&](uint8_t v) { return static_cast<char>((v * p.a + 255 * (255 - p.a)) / 255); };
            out.push_back(over(p.b));
            out.push_back(over(p.g));
            out.push_back(over(p.r));
        }
        out.append(static_cast<size_t>(stride - c.width * 3), '\0');
    }
    std::ofstream file(path, std::ios::binary);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(file);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: SkinPainter <package-keys.txt> <output folder>\n";
        return 2;
    }
    std::ifstream list(argv[1]);
    if (!list) {
        std::cerr << "SkinPainter: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::filesystem::path outRoot(argv[2]);
    std::string line;
    int painted = 0;
    while (std::getline(list, line)) {
        std::istringstream row(line);
        std::string kind, key;
        // A key holding a blank is written in double quotes.
        if (!(row >> kind >> std::quoted(key)) || kind != "image")
            continue;
        std::vector<std::string> options;
        for (std::string option; row >> option;)
            options.push_back(option);
        ImagePlan plan = PlanFromRow(key, options);
        if (!plan.layoutTemplate.empty()) {
            const std::filesystem::path source = std::filesystem::path(argv[1]).parent_path() / plan.layoutTemplate;
            plan.cells = ReadTemplateCells(source);
            if (plan.cells.empty()) {
                std::cerr << "SkinPainter: no cells in " << source << "\n";
                return 1;
            }
        }
        std::filesystem::path target = outRoot / key;
        std::filesystem::create_directories(target.parent_path());
        Canvas canvas = Paint(plan);
        bool ok = Lower(target.extension().string()) == ".bmp" ? WriteBmp(canvas, target) : WritePng(canvas, target);
        if (!ok) {
            std::cerr << "SkinPainter: cannot write " << target << "\n";
            return 1;
        }
        ++painted;
    }
    std::cout << "SkinPainter: " << painted << " images\n";
    return 0;
}
