/*
 * Builds a skinned window from a skin layout and runs it: it picks a scale from the monitor's DPI
 * and work area, creates the native window at that scale, and turns cursor positions into button
 * hover, press and click. Positions stay in layout units (LayoutDefinition, Images, Buttons, page
 * elements) and reach the screen only through ToPixels or ToLayoutUnits with Scale. A DPI change
 * therefore only resets Scale, drops the cached frame and button art, and lays out again. Button
 * art is decoded on first paint, and web pages appear a tick after Show.
 */
#include "Launcher/UI/Windows/SkinWindow.h"

#include "Engine/Common/Windows/xApplication.h"
#include "Engine/Common/xLog.h"
#include "Launcher/Core/GameProfile.h"
#include "Launcher/UI/Widgets/SkinScale.h"
#include "Launcher/UI/Widgets/WindowPlacement.h"
#include "Launcher/UI/Windows/SkinDpi.h"

#include <algorithm>
#include <utility>

namespace {

// One accumulator shared by every window's hover polling.
float HoverTimer = 0.0f;

}  // namespace

// MONITOR_DEFAULTTONEAREST gives even a window off every screen the closest monitor's work area,
// which leaves out the taskbar.
xRect WorkAreaNear(HWND handle)
{
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(handle, MONITOR_DEFAULTTONEAREST), &info);
    return xRect{info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
}

SkinWindow::SkinWindow() = default;

SkinWindow::~SkinWindow()
{
    // The pages are owned by the native window: they go while their owner still exists (the
    // base's destructor, which runs after this one, destroys it).
    WebPages.Clear();
}

bool SkinWindow::Create(const xString& name)
{
    SkinLayout layout;
    if (GApplication == nullptr || !LoadSkinLayout(name, Profile().GetProductTitle(), layout))
        return false;
    return CreateFromLayout(layout, name);
}

bool SkinWindow::CreateFromLayout(const SkinLayout& layout, const xString& name)
{
    // A second call on a window that already exists returns false, so no second native window is
    // made.
    if (GApplication == nullptr || HasWindow())
        return false;
    LayoutDefinition = layout.Window;
    // A window appears on the primary monitor before it is placed.
    const uint32_t dpi = SystemDpi();
    Scale = ScaleFor(dpi, WorkAreaNearRect(RECT{0, 0, 1, 1}));
    // The native window gets a scaled copy of the definition, while LayoutDefinition keeps layout
    // units so a later DPI change can scale it again.
    if (!CreateNative(*GApplication, ScaledDefinition(LayoutDefinition, Scale))) {
        KLOG_ERROR("Window %s could not be created (error %u)", Utf16ToUtf8(name).CStr(), unsigned(GetLastError()));
        return false;
    }
    KLOG("Window %s: skin at %d %% (%u DPI)", Utf16ToUtf8(name).CStr(), int(Scale), unsigned(dpi));
    // Only path and position are kept: the pictures are decoded when the frame is drawn.
    for (const SkinImageElement& element : layout.Images) {
        ImageEntry image;
        image.Path = element.Path;
        image.Left = element.PosX;
        image.Top = element.PosY;
        Images.PushBack(std::move(image));
    }
    for (const SkinButtonElement& element : layout.Buttons) {
        Buttons.PushBack(MakeSkinButton(element));
        // An empty ButtonArt per button keeps ButtonPictures[i] aligned with Buttons[i] until
        // LoadButtonPictures fills them.
        ButtonPictures.PushBack(ButtonArt());
    }
    PageUrl = layout.PageUrl;
    PageElements = layout.WebPages;
    // LayOut reads the native window's rectangle, so it must run after CreateNative and after the
    // buttons exist.
    LayOut();
    return true;
}

void SkinWindow::MakePages()
{
    if (PagesMade || !HasWindow())
        return;
    // Set before the factory runs, so pages are tried only once, even when there is no factory or
    // every page fails.
    PagesMade = true;
    for (const SkinWebPageElement& element : PageElements) {
        if (WebPageFactory factory = GetWebPageFactory())
            if (std::unique_ptr<WebPageSlot> page = factory(*this, element))
                WebPages.PushBack(PagePlace{element, std::move(page)});
    }
    if (WebPages.IsEmpty())
        return;
    // Places each page over the window from the current window rectangle; the arguments are
    // unused.
    OnMove(0, 0);
    // Like a window shown with its pages: they appear on the next tick, over its picture.
    PagesWaiting = IsShown();
}

SkinWindow::ButtonArt SkinWindow::LoadButtonArt(const SkinButton& button) const
{
    ButtonArt art;
    art.Normal = LoadScaledPicture(button.NormalName);
    art.Hover = LoadScaledPicture(button.HoverName);
    art.Click = LoadScaledPicture(button.ClickName);
    return art;
}

SkinPicture SkinWindow::LoadScaledPicture(const xNarrowString& name) const
{
    return LoadSkinPicture(name, ArtTenthsForScale(Scale));
}

// The size weighed against the work area is the layout's desired on-screen size.
int32_t SkinWindow::ScaleFor(uint32_t dpi, const xRect& workArea) const
{
    return FittingSkinScale(SkinScaleForDpi(dpi), LayoutDefinition.WidthDesiredOnScreen, LayoutDefinition.HeightDesiredOnScreen,
                            workArea);
}

void SkinWindow::CursorInLayoutUnits(int32_t& x, int32_t& y) const
{
    POINT cursor = {};
    RECT rect = {};
    x = y = -1;
    if (!HasWindow() || !GetCursorPos(&cursor) || !GetWindowRect(GetHandle(), &rect))
        return;
    // Relative to the window rectangle, not the client area. Example: a cursor 300 px right of the
    // window's left edge at Scale 150 is 200 layout units.
    x = ToLayoutUnits(cursor.x - rect.left, Scale);
    y = ToLayoutUnits(cursor.y - rect.top, Scale);
}

void SkinWindow::OnDpiChanged(uint32_t dpi, const RECT* suggested)
{
    if (!HasWindow())
        return;
    HWND handle = GetHandle();
    RECT at = {};
    GetWindowRect(handle, &at);
    if (suggested != nullptr)
        at = *suggested;
    const int32_t scale = ScaleFor(dpi, WorkAreaNearRect(at));
    if (scale == Scale)
        return;
    const int32_t before = Scale;
    Scale = scale;
    KLOG("Skin scale %d %% (%u DPI)", int(Scale), unsigned(dpi));
    // The pictures come again at the art for the new scale, the window's picture is drawn anew.
    ButtonPicturesLoaded = false;
    for (ButtonArt& art : ButtonPictures)
        art = ButtonArt();
    // The frame and its saved Backdrop patches hold pixels at the old scale, so both are dropped
    // and drawn again.
    Frame.reset();
    Backdrop.Clear();
    Definition = ScaledDefinition(LayoutDefinition, Scale);  // the native window's region follows
    RECT now = {};
    GetWindowRect(handle, &now);
    int32_t width = ToPixels(LayoutDefinition.WidthDesiredOnScreen, Scale);
    int32_t height = ToPixels(LayoutDefinition.HeightDesiredOnScreen, Scale);
    if (LayoutDefinition.HasSizingFrame) {  // a resizable window keeps its size in layout units
        // Example: a resizable window 800 px wide going from 100 to 150 becomes 800 * 150 / 100 =
        // 1200 px. The 64-bit product cannot overflow.
        width = int32_t(int64_t(now.right - now.left) * Scale / before);
        height = int32_t(int64_t(now.bottom - now.top) * Scale / before);
    }
    SetWindowPos(handle, nullptr, at.left, at.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    LayOut();
    OnMove(0, 0);
    // Only Render pushes a new picture to a layered window, so a shown transparent window is
    // redrawn here rather than left to WM_PAINT.
    if (IsShown() && LayoutDefinition.Transparency != 0)
        Render(nullptr);
    Invalidate(true);
}

LRESULT SkinWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    constexpr UINT kDpiChanged = 0x02E0;  // WM_DPICHANGED: the new DPI and the suggested rectangle
    if (message == kDpiChanged)
        OnDpiChanged(LOWORD(wParam), reinterpret_cast<const RECT*>(lParam));
    return xAppWindow::WindowProc(message, wParam, lParam);
}

void SkinWindow::LoadButtonPictures()
{
    if (ButtonPicturesLoaded)
        return;
    // The flag is set first, and the loop is bounded by both vectors so a size mismatch cannot
    // index past either.
    ButtonPicturesLoaded = true;
    for (size_t i = 0; i < Buttons.Size() && i < ButtonPictures.Size(); ++i)
        ButtonPictures[i] = LoadButtonArt(Buttons[i]);
}

size_t SkinWindow::AddButton(const SkinButton& button)
{
    Buttons.PushBack(button);
    // Before the first paint the slot stays empty and LoadButtonPictures fills it. After it, the
    // new button's art is decoded at once.
    ButtonPictures.PushBack(ButtonPicturesLoaded ? LoadButtonArt(button) : ButtonArt());
    LayOut();
    return Buttons.Size() - 1;
}

bool SkinWindow::GetContentRect(xRect&) { return false; }
bool SkinWindow::OnButtonClick(SkinButton&) { return false; }
void SkinWindow::OnWebInvoke(const xStringList&) {}
void SkinWindow::DrawContent(Gdiplus::Graphics&) {}

bool SkinWindow::OnMouseDown(xMouseButton button, float, float)
{
    // PollButtonStates reads LeftButtonDown to show the pressed picture.
    if (button == xMouseButton::Left)
        LeftButtonDown = true;
    else if (button == xMouseButton::Middle)
        MiddleButtonDown = true;
    if (!HasWindow())
        return true;
    // Capture makes the release reach OnMouseUp even when it happens outside the window.
    SetCapture(GetHandle());
    PollHover();
    // A left press outside every button is a caption press here (the hit test says so) and never
    // arrives; nothing else is done with one.
    return true;
}

bool SkinWindow::OnMouseUp(xMouseButton button, float, float)
{
    if (button == xMouseButton::Left)
        LeftButtonDown = false;
    else if (button == xMouseButton::Middle)
        MiddleButtonDown = false;
    if (!HasWindow())
        return false;
    ReleaseCapture();
    PollHover();
    // The release point is where the cursor is now, so a press dragged off a button clicks nothing.
    int32_t x = 0, y = 0;
    CursorInLayoutUnits(x, y);
    for (size_t i = 0; i < Buttons.Size(); ++i) {
        SkinButton& candidate = Buttons[i];
        // The first visible button under the cursor whose handler returns true ends the search. A
        // false return lets a later, overlapping button take the click.
        if (candidate.Visible && candidate.Rect.Contains(x, y) && OnButtonClick(candidate))
            break;
    }
    return false;
}

bool SkinWindow::OnMouseMove()
{
    if (HasWindow())
        PollHover();
    return true;
}

bool SkinWindow::OnSize(int32_t, int32_t, bool)
{
    LayOut();
    return true;
}

void SkinWindow::OnGetMinMaxInfo(xSizeLimits& limits)
{
    const xRect workArea = HasWindow() ? WorkAreaNear(GetHandle()) : xRect();
    limits = SkinSizeLimits(HasWindow(), workArea);
    // The least size in layout units, as far as the work area allows.
    if (limits.MinWidth > 0)
        limits.MinWidth = std::min(ToPixels(limits.MinWidth, Scale), std::max(limits.MinWidth, workArea.Width()));
    if (limits.MinHeight > 0)
        limits.MinHeight = std::min(ToPixels(limits.MinHeight, Scale), std::max(limits.MinHeight, workArea.Height()));
}

void SkinWindow::OnMove(int32_t, int32_t)
{
    if (!HasWindow())
        return;
    RECT rect = {};
    GetWindowRect(GetHandle(), &rect);
    for (PagePlace& place : WebPages) {
        const SkinWebPageElement& page = place.Element;
        // Pages are placed in screen coordinates: the window's corner plus each element's offset
        // and size, scaled to pixels.
        place.Page->MoveTo(rect.left + ToPixels(page.PosX, Scale), rect.top + ToPixels(page.PosY, Scale),
                           ToPixels(page.Width, Scale), ToPixels(page.Height, Scale));
    }
}

xWindowZone SkinWindow::HitTest(int32_t x, int32_t y)
{
    return SkinHitTest(HasWindow(), Buttons, ToLayoutUnits(x, Scale), ToLayoutUnits(y, Scale));
}

bool SkinWindow::OnSystemCommand(xWindowAction action)
{
    if (action == xWindowAction::Restore && HasWindow()) {
        ShowWindow(GetHandle(), SW_RESTORE);
        Invalidate(true);
    }
    return true;
}

void SkinWindow::Show()
{
    if (!HasWindow())
        return;
    SetShown(true);
    HWND handle = GetHandle();
    if (LayoutDefinition.Transparency != 0) {
        // Layered before it appears, with its picture already in place: no black first frame.
        SetWindowLongPtrW(handle, GWL_EXSTYLE, GetWindowLongPtrW(handle, GWL_EXSTYLE) | WS_EX_LAYERED);
        Render(nullptr);
    }
    ShowWindow(handle, SW_SHOW);
    UpdateWindow(handle);  // an opaque window paints now
    OnMove(0, 0);  // the pages over this window, wherever it went while hidden
    // The pages appear on the next frame, once the window's own picture is on the screen: never
    // a page's rectangle alone.
    PagesWaiting = !WebPages.IsEmpty();
    LayOut();
}

void SkinWindow::ShowWaitingPages()
{
    // Called from TickHover, so pages appear at least one tick after Show has put the window's
    // picture on screen.
    if (!PagesWaiting || !IsShown() || !HasWindow())
        return;
    PagesWaiting = false;
    OnMove(0, 0);
    for (PagePlace& place : WebPages) {
        place.Page->Show();
        // Every page navigates to the same address: the layout's PageUrl followed by the profile's
        // URL suffix.
        const xString url = Utf8ToUtf16(PageUrl) + Profile().GetUrlSuffix();
        KLOG("OpenURL %s", Utf16ToUtf8(url).CStr());
        place.Page->Navigate(url);
    }
}

void SkinWindow::Hide()
{
    if (!HasWindow())
        return;
    SetShown(false);
    // Clearing the flag keeps pages that were still waiting from appearing later on a hidden
    // window.
    PagesWaiting = false;
    ShowWindow(GetHandle(), SW_HIDE);
    for (PagePlace& place : WebPages)
        place.Page->Hide();
}

void SkinWindow::BringBack()
{
    if (!HasWindow())
        return;
    HWND handle = GetHandle();
    if (IsIconic(handle))
        Restore();
    BringToFront(false);
    SetForegroundWindow(handle);
}

void SkinWindow::CenterOnMonitor()
{
    if (!HasWindow())
        return;
    HWND handle = GetHandle();
    const xPoint at = CenterInWorkArea(ToPixels(LayoutDefinition.WidthDesiredOnScreen, Scale),
                                       ToPixels(LayoutDefinition.HeightDesiredOnScreen, Scale), WorkAreaNear(handle));
    RECT rect = {};
    GetWindowRect(handle, &rect);
    POINT origin = {0, 0};
    ClientToScreen(handle, &origin);
    // rect.left - origin.x is minus the frame's width left of the client area, so the client area,
    // not the frame, lands on the centred point.
    MoveWindow(handle, rect.left - origin.x + at.X, rect.top - origin.y + at.Y, rect.right - rect.left,
               rect.bottom - rect.top, TRUE);
}

void SkinWindow::Minimize()
{
    if (HasWindow())
        ShowWindow(GetHandle(), SW_MINIMIZE);
}

void SkinWindow::Maximize()
{
    if (!HasWindow())
        return;
    ShowWindow(GetHandle(), SW_MAXIMIZE);
    Invalidate(true);
}

void SkinWindow::Restore()
{
    if (!HasWindow())
        return;
    ShowWindow(GetHandle(), SW_RESTORE);
    Invalidate(true);
}

void SkinWindow::Navigate(const xString& url)
{
    if (!WebPages.IsEmpty())
        WebPages[0].Page->Navigate(url);
}

void SkinWindow::Tick(float seconds)
{
    TickHover(seconds);
}

void SkinWindow::TickHover(float seconds)
{
    if (!IsShown() || !HasWindow())
        return;
    ShowWaitingPages();
    HoverTimer += seconds;
    // The accumulator is shared, so each shown window adds its seconds. Two windows ticking 0.06 s
    // reach 0.12 in one frame, and the window that polls resets it for all.
    if (HoverTimer > 0.1f) {
        PollHover();
        HoverTimer = 0.0f;
    }
}

void SkinWindow::PollHover()
{
    if (!HasWindow())
        return;
    int32_t x = 0, y = 0;
    CursorInLayoutUnits(x, y);
    // Redraws only when some button state changed, without erasing the background.
    if (PollButtonStates(Buttons, x, y, LeftButtonDown))
        Invalidate(false);
}

void SkinWindow::LayOut()
{
    RECT rect = {};
    if (HasWindow() && GetWindowRect(GetHandle(), &rect))
        LayOutButtons(Buttons, ToLayoutUnits(rect.right - rect.left, Scale));
}

void SkinWindow::Invalidate(bool erase)
{
    if (HasWindow())
        InvalidateRect(GetHandle(), nullptr, erase ? TRUE : FALSE);
}
