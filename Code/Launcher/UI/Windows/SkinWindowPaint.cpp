// Painting of skinned windows: double-buffered into one 32-bit picture per paint, then copied to
// the window (opaque windows) or handed to the system with its per-pixel alpha (layered windows).
#include "Engine/Common/Windows/Win32Owners.h"
#include "Launcher/UI/Widgets/WindowPlacement.h"
#include "Launcher/UI/Windows/SkinWindow.h"

#include <cstring>

namespace {

// A top-down 32-bit device-independent bitmap selected into a memory device context. GDI+ draws
// into its pixels as premultiplied ARGB, which is what layered windows take.
class PaintBuffer
{
public:
    PaintBuffer(int32_t width, int32_t height) : Width(width), Height(height), Dc(CreateCompatibleDC(nullptr))
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        Bitmap.Reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&Pixels), nullptr, 0));
        if (Dc && Bitmap)
            Selected = std::make_unique<SelectedObject>(Dc.Get(), Bitmap.Get());
    }
    bool IsValid() const { return Dc && Bitmap && Pixels != nullptr && Selected != nullptr; }

    // Clears the pixels outside the rounded corners (layered windows ignore window regions in
    // some systems, Wine among them).
    void RoundCorners(int32_t radius)
    {
        if (radius <= 0)
            return;
        for (int32_t y = 0; y < Height; ++y) {
            if (y >= radius && y < Height - radius)
                continue;
            for (int32_t x = 0; x < Width; ++x) {
                if (x >= radius && x < Width - radius)
                    continue;
                const uint32_t coverage = RoundedCornerCoverage(x, y, Width, Height, radius);
                uint8_t* pixel = Pixels + (size_t(y) * size_t(Width) + size_t(x)) * 4;
                for (int channel = 0; channel < 4; ++channel)
                    pixel[channel] = uint8_t(pixel[channel] * coverage / 255);
            }
        }
    }

    int32_t Width, Height;
    MemoryDc Dc;
    GdiObject Bitmap;
    uint8_t* Pixels = nullptr;
    std::unique_ptr<SelectedObject> Selected;
};

Gdiplus::Bitmap* Chosen(const SkinPicture& normal, const SkinPicture& hover, const SkinPicture& click, ButtonPicture which)
{
    switch (which) {
    case ButtonPicture::Normal: return normal.get();
    case ButtonPicture::Hover: return hover.get();
    case ButtonPicture::Click: return click.get();
    default: return nullptr;
    }
}

void DrawPicture(Gdiplus::Graphics& graphics, Gdiplus::Bitmap* picture, int32_t left, int32_t top)
{
    if (picture != nullptr)
        graphics.DrawImage(picture, INT(left), INT(top), INT(picture->GetWidth()), INT(picture->GetHeight()));
}

}  // namespace

void SkinWindow::OnPaint()
{
    if (!HasWindow())
        return;
    PAINTSTRUCT paint = {};
    HDC target = BeginPaint(GetHandle(), &paint);
    xRect content;
    GetContentRect(content);
    Render(target);
    EndPaint(GetHandle(), &paint);
}

void SkinWindow::DrawButtons(Gdiplus::Graphics& graphics)
{
    for (size_t i = 0; i < Buttons.Size() && i < ButtonPictures.Size(); ++i) {
        const SkinButton& button = Buttons[i];
        if (!button.Visible)
            continue;
        const ButtonArt& art = ButtonPictures[i];
        const ButtonDrawing drawing = ChooseButtonDrawing(button, art.Normal != nullptr, art.Hover != nullptr,
                                                          art.Click != nullptr);
        DrawPicture(graphics, Chosen(art.Normal, art.Hover, art.Click, drawing.Picture), button.Rect.Left + drawing.Offset,
                    button.Rect.Top + drawing.Offset);
    }
}

void SkinWindow::DrawInto(uint8_t* pixels, int32_t width, int32_t height)
{
    LoadPictures();
    Gdiplus::Bitmap canvas(width, height, width * 4, PixelFormat32bppPARGB, pixels);
    Gdiplus::Graphics graphics(&canvas);
    // Grey-scale smoothing: sub-pixel (ClearType) text has no meaningful alpha.
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
    for (const ImageEntry& image : Images)
        DrawPicture(graphics, image.Picture.get(), image.Left, image.Top);
    DrawContent(graphics);
    DrawButtons(graphics);
}

bool SkinWindow::Snapshot(ByteVector& pixels, int32_t& width, int32_t& height)
{
    RECT rect = {};
    if (!HasWindow() || !GetWindowRect(GetHandle(), &rect))
        return false;
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
    PaintBuffer buffer(width, height);
    if (width <= 0 || height <= 0 || !buffer.IsValid())
        return false;
    DrawInto(buffer.Pixels, width, height);
    if (Definition.Transparency != 0)
        buffer.RoundCorners(Definition.CornerRadius);
    pixels.Resize(size_t(width) * size_t(height) * 4);
    std::memcpy(pixels.Data(), buffer.Pixels, pixels.Size());
    return true;
}

void SkinWindow::Render(HDC target)
{
    HWND handle = GetHandle();
    RECT rect = {};
    if (handle == nullptr || !GetWindowRect(handle, &rect))
        return;
    const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0)
        return;
    PaintBuffer buffer(width, height);
    if (!buffer.IsValid())
        return;
    DrawInto(buffer.Pixels, width, height);
    const bool layered = Definition.Transparency != 0 && (GetWindowLongPtrW(handle, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
    if (!layered) {
        if (target != nullptr) {
            BitBlt(target, 0, 0, width, height, buffer.Dc.Get(), 0, 0, SRCCOPY);
        } else {
            WindowDc windowDc(handle);
            BitBlt(windowDc.Get(), 0, 0, width, height, buffer.Dc.Get(), 0, 0, SRCCOPY);
        }
        return;
    }
    buffer.RoundCorners(Definition.CornerRadius);
    POINT position = {rect.left, rect.top};
    SIZE size = {width, height};
    POINT source = {0, 0};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    WindowDc screen(nullptr);
    UpdateLayeredWindow(handle, screen.Get(), &position, &size, buffer.Dc.Get(), &source, 0, &blend, ULW_ALPHA);
}
