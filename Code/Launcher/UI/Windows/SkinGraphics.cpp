/*
 * Sets up the GDI+ drawing the skins share. StartSkinGraphics starts GDI+ once and builds a 12-
 * and a 14-pixel font from the chosen family, which DrawSkinText and MeasureSkinText then use.
 * Until that has run, or when no family exists, texts are neither drawn nor measured. Pictures
 * come from the packed resources, decoded into 32-bit premultiplied bitmaps whose resolution tag
 * lets SkinPictureWidth and SkinPictureHeight report their size in 96-DPI units.
 */
#include "Launcher/UI/Windows/SkinGraphics.h"

#include "Engine/Common/Windows/Win32Owners.h"
#include "Engine/Common/xLog.h"
#include "Launcher/LauncherShared/Module/Package/ResourcePack.h"
#include "Launcher/UI/Skin/SkinFontChoice.h"
#include "Launcher/UI/Widgets/SkinScale.h"

#include <cstring>

namespace {

// Process-wide and never released: the process ends by termination.
struct SkinGraphicsState
{
    GdiplusStartupOwner* Startup = nullptr;
    Gdiplus::FontFamily* Family = nullptr;
    Gdiplus::Font* SmallFont = nullptr;
    Gdiplus::Font* LargeFont = nullptr;
};

SkinGraphicsState& State()
{
    // Created on first use and never deleted, so no destructor touches GDI+ at exit.
    static SkinGraphicsState* state = new SkinGraphicsState;
    return *state;
}

bool FamilyInstalled(const xString& name)
{
    // This is the test ChooseSkinFontFamily receives: a family counts only when constructing it
    // succeeds and it is available.
    Gdiplus::FontFamily family(Wide(name));
    return family.GetLastStatus() == Gdiplus::Ok && family.IsAvailable();
}

void MakeFonts(SkinGraphicsState& state)
{
    const xString chosen = ChooseSkinFontFamily(FamilyInstalled);
    if (!chosen.IsEmpty()) {
        state.Family = new Gdiplus::FontFamily(Wide(chosen));
        KLOG("Skin font: %s", Utf16ToUtf8(chosen).CStr());
    } else {
        const Gdiplus::FontFamily* generic = Gdiplus::FontFamily::GenericSansSerif();
        if (generic == nullptr || generic->GetLastStatus() != Gdiplus::Ok) {
            KLOG_ERROR("No font family for the skin texts; they are not drawn");
            return;
        }
        // The generic family is copied so that the state owns its family, as in the chosen case.
        state.Family = generic->Clone();
        KLOG("Skin font: the generic sans-serif family");
    }
    state.SmallFont = new Gdiplus::Font(state.Family, 12.0f, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    state.LargeFont = new Gdiplus::Font(state.Family, 14.0f, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
}

Gdiplus::Font* FontFor(bool large)
{
    SkinGraphicsState& state = State();
    Gdiplus::Font* font = large ? state.LargeFont : state.SmallFont;
    return font != nullptr && font->IsAvailable() ? font : nullptr;
}

void PrepareFormat(Gdiplus::StringFormat& format)
{
    // Draw and measure share this format, so a measured width matches the drawn text:
    // left-aligned, centred vertically in the box, on one line, and cut with an ellipsis when too
    // long.
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
}

}  // namespace

bool StartSkinGraphics()
{
    SkinGraphicsState& state = State();
    // Later calls repeat the first start's result, so GDI+ is never started twice and the fonts
    // are built once.
    if (state.Startup != nullptr)
        return state.Startup->Succeeded();
    state.Startup = new GdiplusStartupOwner();
    if (!state.Startup->Succeeded()) {
        KLOG_ERROR("GDI+ did not start; the skins are not drawn");
        return false;
    }
    MakeFonts(state);
    return true;
}

SkinPicture LoadSkinPicture(const xNarrowString& name)
{
    ByteVector bytes;
    // An empty name, a file missing from the packed resources, or an empty file gives no picture.
    if (name.IsEmpty() || !FindPackedFile(Utf8ToUtf16(name), bytes) || bytes.IsEmpty())
        return nullptr;
    // CreateStreamOnHGlobal reads from a movable global block, so the bytes are copied into one.
    GlobalMemory memory(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.Size()));
    if (!memory)
        return nullptr;
    void* target = GlobalLock(memory.Get());
    if (target == nullptr)
        return nullptr;
    std::memcpy(target, bytes.Data(), bytes.Size());
    GlobalUnlock(memory.Get());
    ComPtr<IStream> stream;
    // The stream frees the memory block when it is released.
    if (FAILED(CreateStreamOnHGlobal(memory.Get(), TRUE, stream.Receive())))
        return nullptr;
    // From here the stream owns the block, and the owner object lets it go.
    memory.Release();
    Gdiplus::Bitmap decoded(stream.Get());
    if (decoded.GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    // A copy in the drawing format, no longer tied to the stream.
    Gdiplus::Rect whole(0, 0, INT(decoded.GetWidth()), INT(decoded.GetHeight()));
    SkinPicture picture(decoded.Clone(whole, PixelFormat32bppPARGB));
    if (picture == nullptr || picture->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    return picture;
}

SkinPicture LoadSkinPicture(const xNarrowString& name, int32_t artTenths)
{
    // A scale of 10 tenths is the base art. For 15, the scaled picture is tagged 144 DPI, so a
    // 300-pixel-wide picture reports 200 in SkinPictureWidth. Without a scaled file the base
    // picture is used at 96 DPI.
    if (artTenths != 10) {
        if (SkinPicture larger = LoadSkinPicture(ScaledArtName(name, artTenths))) {
            const float dpi = 96.0f * float(artTenths) / 10.0f;
            larger->SetResolution(dpi, dpi);
            return larger;
        }
    }
    SkinPicture picture = LoadSkinPicture(name);
    if (picture != nullptr)
        picture->SetResolution(96.0f, 96.0f);
    return picture;
}

float SkinPictureWidth(const Gdiplus::Bitmap* picture)
{
    if (picture == nullptr)
        return 0.0f;
    const float dpi = const_cast<Gdiplus::Bitmap*>(picture)->GetHorizontalResolution();
    // A resolution of zero or less counts as 96; const_cast is needed because the GDI+ getters are
    // not const.
    return float(const_cast<Gdiplus::Bitmap*>(picture)->GetWidth()) * 96.0f / (dpi > 0.0f ? dpi : 96.0f);
}

float SkinPictureHeight(const Gdiplus::Bitmap* picture)
{
    if (picture == nullptr)
        return 0.0f;
    const float dpi = const_cast<Gdiplus::Bitmap*>(picture)->GetVerticalResolution();
    return float(const_cast<Gdiplus::Bitmap*>(picture)->GetHeight()) * 96.0f / (dpi > 0.0f ? dpi : 96.0f);
}

void DrawSkinText(Gdiplus::Graphics& graphics, const xString& text, uint32_t colour, const Gdiplus::RectF& box,
                  bool large)
{
    Gdiplus::Font* font = FontFor(large);
    if (font == nullptr || text.IsEmpty())
        return;
    // colour is laid out as a COLORREF with red in the low byte: 0x0000FF gives red 255, green 0,
    // blue 0.
    Gdiplus::SolidBrush brush(Gdiplus::Color(255, BYTE(colour), BYTE(colour >> 8), BYTE(colour >> 16)));
    Gdiplus::StringFormat format(0, LANG_NEUTRAL);
    PrepareFormat(format);
    graphics.DrawString(Wide(text), INT(text.Length()), font, box, &format, &brush);
}

float MeasureSkinText(Gdiplus::Graphics& graphics, const xString& text, bool large)
{
    Gdiplus::Font* font = FontFor(large);
    if (font == nullptr || text.IsEmpty())
        return 0.0f;
    Gdiplus::StringFormat format(0, LANG_NEUTRAL);
    PrepareFormat(format);
    Gdiplus::RectF measured;
    // Only the width of the measured box is returned, in the graphics' units.
    graphics.MeasureString(Wide(text), INT(text.Length()), font, Gdiplus::RectF(0, 0, 200, 200), &format, &measured);
    return measured.Width;
}
