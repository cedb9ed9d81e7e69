// Painting of skinned windows into one 32-bit picture, then copied to the window (opaque windows)
// or handed to the system with its per-pixel alpha (layered windows). A window with layout pictures
// keeps that picture between paints: the layout's pictures are drawn into it once and released, and
// each paint puts back the pixels under what it redraws (content, buttons, corners) before drawing
// those again.
#include "Launcher/UI/Windows/SkinWindow.h"
#include "Engine/Common/Windows/UiOwners.h"

#include "Launcher/UI/Widgets/SkinScale.h"

#include <cmath>
#include <cstring>

namespace {

Gdiplus::Bitmap* Chosen(const SkinPicture& normal, const SkinPicture& hover, const SkinPicture& click, ButtonPicture which)
{
    switch (which) {
    case ButtonPicture::Normal: return normal.get();
    case ButtonPicture::Hover: return hover.get();
    case ButtonPicture::Click: return click.get();
    default: return nullptr;
    }
}

// At its size in layout units: the graphics' scale turns that into the art's own pixels.
void DrawPicture(Gdiplus::Graphics& graphics, Gdiplus::Bitmap* picture, int32_t left, int32_t top)
{
    if (picture != nullptr)
        graphics.DrawImage(picture, Gdiplus::RectF(float(left), float(top), SkinPictureWidth(picture),
                                                   SkinPictureHeight(picture)));
}

// Drawing in layout units on a window `percent` as large as its layout.
void UseLayoutUnits(Gdiplus::Graphics& graphics, int32_t percent)
{
    if (percent == 100)
        return;
    graphics.ScaleTransform(float(percent) / 100.0f, float(percent) / 100.0f);
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
}

// The width and height of the largest of the pictures (each measured on its own); 0 x 0 for none.
void LargestExtent(std::initializer_list<const SkinPicture*> pictures, int32_t& width, int32_t& height)
{
    width = height = 0;
    for (const SkinPicture* picture : pictures) {
        if (*picture == nullptr)
            continue;
        width = std::max(width, int32_t(std::ceil(SkinPictureWidth(picture->get()))));
        height = std::max(height, int32_t(std::ceil(SkinPictureHeight(picture->get()))));
    }
}

bool SameAreas(const AlignedVector<PixelPatch>& patches, const AlignedVector<xRect>& areas)
{
    if (patches.Size() != areas.Size())
        return false;
    for (size_t i = 0; i < areas.Size(); ++i)
        if (!(patches[i].Box == areas[i]))
            return false;
    return true;
}

}  // namespace

void SkinWindow::OnPaint()
{
    if (!HasWindow())
        return;
    PaintDc paint(GetHandle());
    Render(paint.Get());
}

xRect SkinWindow::RedrawnContentArea(int32_t width, int32_t height) const
{
    return xRect{0, 0, width, height};
}

AlignedVector<xRect> SkinWindow::RedrawnAreas(int32_t width, int32_t height)
{
    AlignedVector<xRect> areas;
    // Content and buttons are asked for in layout units; the areas are kept in the window's pixels.
    const int32_t layoutWidth = -ToLayoutUnits(-width, Scale);  // rounded up: the whole window
    const int32_t layoutHeight = -ToLayoutUnits(-height, Scale);
    const auto addPixels = [&](const xRect& box) {
        const xRect cut{std::max(box.Left, 0), std::max(box.Top, 0), std::min(box.Right, width), std::min(box.Bottom, height)};
        if (cut.Width() > 0 && cut.Height() > 0)
            areas.PushBack(cut);
    };
    const auto add = [&](const xRect& layoutBox) { addPixels(ToPixels(layoutBox, Scale)); };
    add(RedrawnContentArea(layoutWidth, layoutHeight));
    for (size_t i = 0; i < Buttons.Size() && i < ButtonPictures.Size(); ++i) {
        const ButtonArt& art = ButtonPictures[i];
        int32_t pictureWidth = 0, pictureHeight = 0;
        LargestExtent({&art.Normal, &art.Hover, &art.Click}, pictureWidth, pictureHeight);
        add(ButtonPaintBox(Buttons[i], pictureWidth, pictureHeight));
    }
    // Rounding darkens the corners in place; they are put back before it runs again.
    const int32_t radius = LayoutDefinition.Transparency != 0 ? ToPixels(LayoutDefinition.CornerRadius, Scale) : 0;
    if (radius > 0) {
        addPixels(xRect{0, 0, radius, radius});
        addPixels(xRect{width - radius, 0, width, radius});
        addPixels(xRect{0, height - radius, radius, height});
        addPixels(xRect{width - radius, height - radius, width, height});
    }
    return areas;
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

void SkinWindow::DrawLayoutPictures()
{
    // One picture decoded at a time, drawn and released: only the frame keeps their pixels.
    for (const ImageEntry& image : Images) {
        SkinPicture picture = LoadScaledPicture(image.Path);
        if (picture == nullptr)
            continue;
        Gdiplus::Bitmap canvas(Frame->Width, Frame->Height, Frame->Width * 4, PixelFormat32bppPARGB, Frame->Pixels);
        Gdiplus::Graphics graphics(&canvas);
        UseLayoutUnits(graphics, Scale);
        DrawPicture(graphics, picture.get(), image.Left, image.Top);
    }
}

bool SkinWindow::Compose(int32_t width, int32_t height)
{
    LoadButtonPictures();
    const AlignedVector<xRect> areas = RedrawnAreas(width, height);
    if (Frame != nullptr && Frame->Width == width && Frame->Height == height && SameAreas(Backdrop, areas)) {
        for (const PixelPatch& patch : Backdrop)
            RestorePixelPatch(Frame->Pixels, width, patch);
    } else {
        Backdrop.Clear();
        Frame = std::make_unique<PaintBuffer>(width, height);
        if (!Frame->IsValid()) {
            Frame.reset();
            return false;
        }
        DrawLayoutPictures();
        for (const xRect& area : areas)
            Backdrop.PushBack(SavePixelPatch(Frame->Pixels, width, height, area));
    }
    Gdiplus::Bitmap canvas(width, height, width * 4, PixelFormat32bppPARGB, Frame->Pixels);
    Gdiplus::Graphics graphics(&canvas);
    // Grey-scale smoothing: sub-pixel (ClearType) text has no meaningful alpha.
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
    UseLayoutUnits(graphics, Scale);
    DrawContent(graphics);
    DrawButtons(graphics);
    return true;
}

void SkinWindow::ReleaseFrameWithoutPictures()
{
    // Without layout pictures there is nothing to keep: such a window (the game window host, which
    // may cover the whole screen) draws into a fresh picture each time.
    if (Images.IsEmpty()) {
        Frame.reset();
        Backdrop.Clear();
    }
}

bool SkinWindow::Snapshot(ByteVector& pixels, int32_t& width, int32_t& height)
{
    RECT rect = {};
    if (!HasWindow() || !GetWindowRect(GetHandle(), &rect))
        return false;
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0 || !Compose(width, height))
        return false;
    if (LayoutDefinition.Transparency != 0)
        Frame->RoundCorners(ToPixels(LayoutDefinition.CornerRadius, Scale));
    pixels.Resize(size_t(width) * size_t(height) * 4);
    std::memcpy(pixels.Data(), Frame->Pixels, pixels.Size());
    ReleaseFrameWithoutPictures();
    return true;
}

void SkinWindow::Render(HDC target)
{
    HWND handle = GetHandle();
    RECT rect = {};
    if (handle == nullptr || !GetWindowRect(handle, &rect))
        return;
    const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0 || !Compose(width, height))
        return;
    const bool layered = LayoutDefinition.Transparency != 0 && (GetWindowLongPtrW(handle, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
    if (!layered) {
        if (target != nullptr) {
            BitBlt(target, 0, 0, width, height, Frame->Dc.Get(), 0, 0, SRCCOPY);
        } else {
            WindowDc windowDc(handle);
            BitBlt(windowDc.Get(), 0, 0, width, height, Frame->Dc.Get(), 0, 0, SRCCOPY);
        }
    } else {
        Frame->RoundCorners(ToPixels(LayoutDefinition.CornerRadius, Scale));
        POINT position = {rect.left, rect.top};
        SIZE size = {width, height};
        POINT source = {0, 0};
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        WindowDc screen(nullptr);
        UpdateLayeredWindow(handle, screen.Get(), &position, &size, Frame->Dc.Get(), &source, 0, &blend, ULW_ALPHA);
    }
    if (IsShown())
        Painted = true;
    ReleaseFrameWithoutPictures();
}
