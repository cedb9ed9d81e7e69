/*
 * Draws the sample text in the main window twice, once through GDI+ by family name and once
 * through GDI's font mapper. It also builds the layered window's per-pixel-alpha card in a 32-bit
 * DIB handed to UpdateLayeredWindow. PaintMainWindow fills the client, draws into kGdiplusTextBox
 * and kGdiTextBox, and on its first call logs the GDI+ status together with the GDI face and its
 * count of missing glyphs. Both functions need GDI+ started.
 */
#include "TargetPainting.h"

#include "Engine/Common/Windows/Win32Owners.h"

#include <gdiplus.h>

#include <string>
#include <vector>

namespace
{
// The same text is drawn in every box, so the GDI missing-glyph count describes what the GDI box
// shows.
constexpr const wchar_t* kSampleText = L"繁體中文測試：遊戲下載完成";
// Em height in pixels: GDI+ gets it with UnitPixel and CreateFontW gets -28, where a negative
// height asks for character height rather than cell height, so both draw the same size.
constexpr int kTextPixels = 28;

std::string Utf8(const xString& text)
{
    const xNarrowString utf8 = Utf16ToUtf8(text);
    return std::string(utf8.Begin(), utf8.End());
}

// RECT holds edges, RectF an origin and a size: {20, 20, 460, 80} becomes x 20, y 20, width 440,
// height 60.
Gdiplus::RectF ToRectF(const RECT& r)
{
    return Gdiplus::RectF(Gdiplus::REAL(r.left), Gdiplus::REAL(r.top), Gdiplus::REAL(r.right - r.left),
                          Gdiplus::REAL(r.bottom - r.top));
}

// Draws with GDI+ by family name; nothing is drawn when the family is not found, so that a
// missing font shows in the screenshot tests as an empty box.
Gdiplus::Status DrawGdiplusText(Gdiplus::Graphics& graphics, const xString& family, const RECT& box,
                                const Gdiplus::Color& colour)
{
    // A family that is not installed leaves a non-Ok status on the FontFamily; it is returned, and
    // PaintMainWindow logs it.
    Gdiplus::FontFamily fontFamily(Wide(family));
    if (fontFamily.GetLastStatus() != Gdiplus::Ok)
        return fontFamily.GetLastStatus();
    Gdiplus::Font font(&fontFamily, Gdiplus::REAL(kTextPixels), Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    Gdiplus::SolidBrush brush(colour);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    // A length of -1 means the text ends at its zero; with no format, the text wraps inside the
    // box.
    return graphics.DrawString(kSampleText, -1, &font, ToRectF(box), nullptr, &brush);
}

// Draws with GDI; reports the face the font mapper chose and how many of the text's characters
// that face has no glyph for (drawn as boxes).
void DrawGdiText(HDC dc, const xString& family, const RECT& box, std::string& face, int& missing)
{
    // Unlike GDI+, GDI substitutes another face for a family it does not have; GetTextFaceW then
    // reports the substitute.
    GdiObject font(CreateFontW(-kTextPixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                               OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH,
                               Wide(family)));
    // The font must be selected before GetTextFaceW and GetGlyphIndicesW, which both read the DC's
    // current font.
    const SelectedObject selected(dc, font.Get());
    wchar_t faceName[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, faceName);
    face = Utf8(FromWide(faceName));
    const int length = int(wcslen(kSampleText));
    std::vector<WORD> glyphs(size_t(length), 0);
    // -1 means the glyph lookup itself failed. Otherwise, each character without a glyph is
    // counted by the 0xFFFF that GGI_MARK_NONEXISTING_GLYPHS puts in its place.
    missing = -1;
    if (GetGlyphIndicesW(dc, kSampleText, length, glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS) != GDI_ERROR)
    {
        missing = 0;
        for (WORD glyph : glyphs)
            missing += glyph == 0xFFFF ? 1 : 0;
    }
    // The text is drawn over the background fill without a box of its own.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 220, 90));
    // DrawTextW takes a non-const RECT, so the const box is copied.
    RECT textBox = box;
    DrawTextW(dc, kSampleText, length, &textBox, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
}
}  // namespace

void PaintMainWindow(HWND window, HDC dc, const xString& fontFamily, TargetLog& log)
{
    RECT client;
    GetClientRect(window, &client);
    GdiObject background(CreateSolidBrush(kMainBackground));
    FillRect(dc, &client, HBRUSH(background.Get()));

    // Kept outside the block so it can be logged after the Graphics object is gone.
    Gdiplus::Status status;
    {
        // The Graphics object is destroyed before GDI draws on the same DC, so the two never use
        // it at once.
        Gdiplus::Graphics graphics(dc);
        status = DrawGdiplusText(graphics, fontFamily, kGdiplusTextBox, Gdiplus::Color(255, 255, 255, 255));
    }
    std::string face;
    int missing = 0;
    DrawGdiText(dc, fontFamily, kGdiTextBox, face, missing);

    // Once per process: later repaints do not repeat the font lines.
    static bool logged = false;
    if (!logged)
    {
        logged = true;
        log.Line("font gdiplus family=%s status=%d", Utf8(fontFamily).c_str(), int(status));
        log.Line("font gdi face=%s missing=%d", face.c_str(), missing);
    }
}

bool PaintLayeredWindow(HWND window, const xString& fontFamily)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kLayeredWidth;
    // With a negative height, row 0 of bits is the top row, matching the GDI+ bitmap laid over it
    // with a stride of 300 * 4 = 1200 bytes.
    info.bmiHeader.biHeight = -kLayeredHeight;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // The screen DC serves for the compatible DC, for the DIB section and as UpdateLayeredWindow's
    // destination.
    const WindowDc screen(nullptr);
    MemoryDc memory(CreateCompatibleDC(screen.Get()));
    GdiObject bitmap(CreateDIBSection(screen.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!memory || !bitmap || bits == nullptr)
        return false;
    {
        // Premultiplied ARGB straight into the section's rows, as UpdateLayeredWindow wants them.
        Gdiplus::Bitmap canvas(kLayeredWidth, kLayeredHeight, kLayeredWidth * 4, PixelFormat32bppPARGB,
                               static_cast<BYTE*>(bits));
        Gdiplus::Graphics graphics(&canvas);
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        // Alpha 0 everywhere first, so the corners outside the card stay fully transparent.
        graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
        // A rounded card: opaque above, half transparent below, fully transparent corners.
        const int radius = 24, w = kLayeredWidth - 1, h = kLayeredHeight - 1;
        // w and h are the last pixel indices, 299 and 199. Each arc has a diameter of 48, and the
        // arcs go clockwise from the top-left corner's 180 degrees.
        Gdiplus::GraphicsPath card;
        card.AddArc(0, 0, 2 * radius, 2 * radius, 180, 90);
        card.AddArc(w - 2 * radius, 0, 2 * radius, 2 * radius, 270, 90);
        card.AddArc(w - 2 * radius, h - 2 * radius, 2 * radius, 2 * radius, 0, 90);
        card.AddArc(0, h - 2 * radius, 2 * radius, 2 * radius, 90, 90);
        card.CloseFigure();
        Gdiplus::SolidBrush opaque(Gdiplus::Color(255, 230, 120, 30));
        Gdiplus::SolidBrush halfTransparent(Gdiplus::Color(128, 230, 120, 30));
        // The clips split the card at row 100: rows 0 to 99 get alpha 255 and rows 100 to 199 get
        // alpha 128.
        graphics.SetClip(Gdiplus::Rect(0, 0, kLayeredWidth, kLayeredHeight / 2));
        graphics.FillPath(&opaque, &card);
        graphics.SetClip(Gdiplus::Rect(0, kLayeredHeight / 2, kLayeredWidth, kLayeredHeight / 2));
        graphics.FillPath(&halfTransparent, &card);
        graphics.ResetClip();
        // The status is not checked here; a missing font leaves the card without text.
        DrawGdiplusText(graphics, fontFamily, RECT{30, 30, kLayeredWidth - 30, 90}, Gdiplus::Color(255, 255, 255, 255));
    }
    // Selected only after the Graphics block has ended, since UpdateLayeredWindow reads the
    // picture from the memory DC.
    const SelectedObject selected(memory.Get(), bitmap.Get());
    RECT placed;
    GetWindowRect(window, &placed);
    // The window's current position is passed back, so updating the picture does not move it.
    POINT position{placed.left, placed.top}, origin{0, 0};
    SIZE size{kLayeredWidth, kLayeredHeight};
    // A constant alpha of 255 with AC_SRC_ALPHA means only the bitmap's premultiplied per-pixel
    // alpha counts.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    return UpdateLayeredWindow(window, screen.Get(), &position, &size, memory.Get(), &origin, 0, &blend, ULW_ALPHA) != FALSE;
}
