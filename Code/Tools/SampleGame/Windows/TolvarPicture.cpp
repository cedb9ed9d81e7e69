/*
 * Paints one frame of the sample game's landscape with plain GDI: a banded sky, a sun on a
 * swinging arc, three hill ridges and the title text. Each layer is painted over the one before.
 * Every brush, pen and font is created for a single call and held by a GdiObject only for that
 * call.
 */
#include "Tools/SampleGame/Windows/TolvarPicture.h"

#include "Engine/Common/Windows/Win32Owners.h"

#include <cmath>
#include <vector>

namespace {

COLORREF Blend(COLORREF a, COLORREF b, double t)
{
    // Each channel is mixed linearly and rounded to the nearest value. t = 0 gives a, t = 1 gives
    // b, and red from 12 to 232 at t = 0.5 gives 122.
    auto mix = [t](int x, int y) { return int(x + (y - x) * t + 0.5); };
    return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

void FillBand(HDC dc, int left, int top, int right, int bottom, COLORREF colour)
{
    GdiObject brush(CreateSolidBrush(colour));
    RECT band{left, top, right, bottom};
    FillRect(dc, &band, static_cast<HBRUSH>(brush.Get()));
}

void DrawSky(HDC dc, int width, int height)
{
    const int bands = 48;
    for (int i = 0; i < bands; ++i)
        FillBand(dc, 0, height * i / bands, width, height * (i + 1) / bands,
                 Blend(RGB(12, 20, 58), RGB(232, 120, 72), double(i) / (bands - 1)));
}

void DrawEllipse(HDC dc, int x, int y, int radius, COLORREF colour)
{
    GdiObject brush(CreateSolidBrush(colour));
    // A null pen leaves the shape without an outline. The objects are declared before their
    // selections, so by reverse destruction order the selections end first.
    GdiObject pen(CreatePen(PS_NULL, 0, 0));
    SelectedObject selectedBrush(dc, brush.Get());
    SelectedObject selectedPen(dc, pen.Get());
    Ellipse(dc, x - radius, y - radius, x + radius, y + radius);
}

// A ridge of hills scrolling sideways: the higher the layer, the slower it moves.
void DrawHills(HDC dc, int width, int height, double seconds, double level, double speed, COLORREF colour)
{
    std::vector<POINT> points;
    points.push_back(POINT{0, height});
    // This gives about five radians of sine across the width; the added 1 keeps the divisor above
    // zero.
    const double wave = width / 5.0 + 1.0;
    // Points run every 8 pixels to just past the right edge. The first and last points sit on the
    // bottom line, so the polygon closes as a filled ridge.
    for (int x = 0; x <= width + 8; x += 8)
    {
        double phase = x / wave + seconds * speed;
        int y = int(height * level + height * 0.05 * std::sin(phase) + height * 0.02 * std::sin(phase * 2.7));
        points.push_back(POINT{x, y});
    }
    points.push_back(POINT{width + 8, height});
    GdiObject brush(CreateSolidBrush(colour));
    GdiObject pen(CreatePen(PS_NULL, 0, 0));
    SelectedObject selectedBrush(dc, brush.Get());
    SelectedObject selectedPen(dc, pen.Get());
    Polygon(dc, points.data(), int(points.size()));
}

void DrawLabel(HDC dc, const wchar_t* text, RECT box, int pixelHeight, int weight, COLORREF colour, UINT format)
{
    GdiObject font(CreateFontW(-pixelHeight, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                               CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, L"Tahoma"));
    SelectedObject selected(dc, font.Get());
    SetTextColor(dc, colour);
    DrawTextW(dc, text, -1, &box, format | DT_NOPREFIX);
}

}  // namespace

void DrawTolvarPicture(HDC dc, int width, int height, double seconds, const xString& caption)
{
    if (width <= 0 || height <= 0)
        return;
    DrawSky(dc, width, height);
    // The sun travels along an arc across the sky and back.
    double angle = 3.14159265358979 * (0.5 + 0.45 * std::sin(seconds * 0.5));
    int sunX = int(width * (0.5 + 0.4 * std::cos(angle)));
    int sunY = int(height * (0.62 - 0.4 * std::sin(angle)));
    DrawEllipse(dc, sunX, sunY, height / 9 + 6, RGB(255, 214, 102));
    // Ridges are drawn back to front, so each lower, faster ridge covers the one before it.
    DrawHills(dc, width, height, seconds, 0.70, 0.4, RGB(46, 84, 96));
    DrawHills(dc, width, height, seconds, 0.80, 0.9, RGB(28, 58, 52));
    DrawHills(dc, width, height, seconds, 0.90, 1.6, RGB(16, 34, 30));

    // Transparent mode keeps the text from painting a background box over the landscape.
    SetBkMode(dc, TRANSPARENT);
    const UINT centred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    int titleHeight = height / 6 + 8;
    RECT title{0, height / 8, width, height / 8 + titleHeight * 3 / 2};
    // A dark copy offset four pixels down and right is drawn first and shows as the title's
    // shadow.
    RECT shadow{title.left + 4, title.top + 4, title.right + 4, title.bottom + 4};
    DrawLabel(dc, L"TOLVAR", shadow, titleHeight, FW_HEAVY, RGB(20, 12, 30), centred);
    DrawLabel(dc, L"TOLVAR", title, titleHeight, FW_HEAVY, RGB(255, 246, 224), centred);
    RECT subtitle{0, title.bottom, width, title.bottom + titleHeight / 3 + 8};
    DrawLabel(dc, L"sample game", subtitle, titleHeight / 4 + 6, FW_BOLD, RGB(255, 236, 200), centred);
    RECT line{12, height - 28, width - 12, height - 6};
    DrawLabel(dc, Wide(caption), line, 16, FW_NORMAL, RGB(220, 230, 220), DT_LEFT | DT_BOTTOM | DT_SINGLELINE);
}
