#include "Launcher/UI/Windows/SkinWindow.h"

#include "Engine/Common/Windows/xApplication.h"
#include "Engine/Common/xLog.h"
#include "Launcher/Core/GameProfile.h"
#include "Launcher/UI/Widgets/WindowPlacement.h"

#include <utility>

namespace {

// One accumulator shared by every window's hover polling.
float HoverTimer = 0.0f;

}  // namespace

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
    if (GApplication == nullptr || HasWindow())
        return false;
    if (!CreateNative(*GApplication, layout.Window)) {
        KLOG_ERROR("Window %s could not be created (error %u)", Utf16ToUtf8(name).CStr(), unsigned(GetLastError()));
        return false;
    }
    for (const SkinImageElement& element : layout.Images) {
        ImageEntry image;
        image.Path = element.Path;
        image.Left = element.PosX;
        image.Top = element.PosY;
        Images.PushBack(std::move(image));
    }
    for (const SkinButtonElement& element : layout.Buttons) {
        Buttons.PushBack(MakeSkinButton(element));
        ButtonPictures.PushBack(ButtonArt());
    }
    PageUrl = layout.PageUrl;
    for (const SkinWebPageElement& element : layout.WebPages) {
        if (WebPageFactory factory = GetWebPageFactory())
            if (std::unique_ptr<WebPageSlot> page = factory(*this, element))
                WebPages.PushBack(PagePlace{element, std::move(page)});
    }
    LayOut();
    return true;
}

SkinWindow::ButtonArt SkinWindow::LoadButtonArt(const SkinButton& button)
{
    ButtonArt art;
    art.Normal = LoadSkinPicture(button.NormalName);
    art.Hover = LoadSkinPicture(button.HoverName);
    art.Click = LoadSkinPicture(button.ClickName);
    return art;
}

void SkinWindow::LoadButtonPictures()
{
    if (ButtonPicturesLoaded)
        return;
    ButtonPicturesLoaded = true;
    for (size_t i = 0; i < Buttons.Size() && i < ButtonPictures.Size(); ++i)
        ButtonPictures[i] = LoadButtonArt(Buttons[i]);
}

size_t SkinWindow::AddButton(const SkinButton& button)
{
    Buttons.PushBack(button);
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
    if (button == xMouseButton::Left)
        LeftButtonDown = true;
    else if (button == xMouseButton::Middle)
        MiddleButtonDown = true;
    if (!HasWindow())
        return true;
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
    POINT cursor = {};
    RECT rect = {};
    GetCursorPos(&cursor);
    GetWindowRect(GetHandle(), &rect);
    const int32_t x = cursor.x - rect.left, y = cursor.y - rect.top;
    for (size_t i = 0; i < Buttons.Size(); ++i) {
        SkinButton& candidate = Buttons[i];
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
    limits = SkinSizeLimits(HasWindow(), HasWindow() ? WorkAreaNear(GetHandle()) : xRect());
}

void SkinWindow::OnMove(int32_t, int32_t)
{
    if (!HasWindow())
        return;
    RECT rect = {};
    GetWindowRect(GetHandle(), &rect);
    for (PagePlace& place : WebPages) {
        const SkinWebPageElement& page = place.Element;
        place.Page->MoveTo(rect.left + page.PosX, rect.top + page.PosY, page.Width, page.Height);
    }
}

xWindowZone SkinWindow::HitTest(int32_t x, int32_t y)
{
    return SkinHitTest(HasWindow(), Buttons, x, y);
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
    if (Definition.Transparency != 0) {
        // Layered before it appears, with its picture already in place: no black first frame.
        SetWindowLongPtrW(handle, GWL_EXSTYLE, GetWindowLongPtrW(handle, GWL_EXSTYLE) | WS_EX_LAYERED);
        Render(nullptr);
    }
    ShowWindow(handle, SW_SHOW);
    OnMove(0, 0);  // the pages over this window, wherever it went while hidden
    for (PagePlace& place : WebPages) {
        place.Page->Show();
        const xString url = Utf8ToUtf16(PageUrl) + Profile().GetUrlSuffix();
        KLOG("OpenURL %s", Utf16ToUtf8(url).CStr());
        place.Page->Navigate(url);
    }
    LayOut();
}

void SkinWindow::Hide()
{
    if (!HasWindow())
        return;
    SetShown(false);
    ShowWindow(GetHandle(), SW_HIDE);
    for (PagePlace& place : WebPages)
        place.Page->Hide();
}

void SkinWindow::CenterOnMonitor()
{
    if (!HasWindow())
        return;
    HWND handle = GetHandle();
    const xPoint at = CenterInWorkArea(Definition.WidthDesiredOnScreen, Definition.HeightDesiredOnScreen, WorkAreaNear(handle));
    RECT rect = {};
    GetWindowRect(handle, &rect);
    POINT origin = {0, 0};
    ClientToScreen(handle, &origin);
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
    HoverTimer += seconds;
    if (HoverTimer > 0.1f) {
        PollHover();
        HoverTimer = 0.0f;
    }
}

void SkinWindow::PollHover()
{
    POINT cursor = {};
    RECT rect = {};
    if (!HasWindow() || !GetCursorPos(&cursor) || !GetWindowRect(GetHandle(), &rect))
        return;
    if (PollButtonStates(Buttons, cursor.x - rect.left, cursor.y - rect.top, LeftButtonDown))
        Invalidate(false);
}

void SkinWindow::LayOut()
{
    RECT rect = {};
    if (HasWindow() && GetWindowRect(GetHandle(), &rect))
        LayOutButtons(Buttons, rect.right - rect.left);
}

void SkinWindow::Invalidate(bool erase)
{
    if (HasWindow())
        InvalidateRect(GetHandle(), nullptr, erase ? TRUE : FALSE);
}
