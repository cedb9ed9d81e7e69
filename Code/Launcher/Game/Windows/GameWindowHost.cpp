// The game window host's frame: its container, geometry, buttons, maximise and restore, hiding
// and drawing. The game process side is in GameWindowHostGame.cpp.
#include "Launcher/Game/Windows/GameWindowHost.h"

#include "Engine/Common/Windows/xApplication.h"
#include "Engine/Common/xLog.h"
#include "Launcher/Core/GameProfile.h"
#include "Launcher/Game/Windows/BossKey.h"
#include "Launcher/Game/Windows/GameContainer.h"
#include "Launcher/UI/Widgets/SkinScale.h"

namespace {

// A missing picture counts as 0 wide and 0 high. The metrics and the server-text position rely on
// this.
int32_t PictureWidth(const SkinPicture& picture) { return picture != nullptr ? int32_t(picture->GetWidth()) : 0; }
int32_t PictureHeight(const SkinPicture& picture) { return picture != nullptr ? int32_t(picture->GetHeight()) : 0; }

void MoveTo(HWND window, const xRect& rect)
{
    MoveWindow(window, rect.Left, rect.Top, rect.Width(), rect.Height(), TRUE);
}

}  // namespace

// The four frame pictures are loaded by fixed file names. Metrics stays in layout units;
// PixelMetrics scales it when needed.
GameWindowHost::GameWindowHost(WindowsAround& around)
    : Around(around), Logo(LoadSkinPicture(xNarrowString("logo.png"))), TopPicture(LoadSkinPicture(xNarrowString("top.png"))),
      BottomPicture(LoadSkinPicture(xNarrowString("bottom.png"))), LeftPicture(LoadSkinPicture(xNarrowString("left.png")))
{
    // A missing picture makes its metric 0 and leaves that part undrawn.
    Metrics = GameFrameMetrics{PictureHeight(TopPicture), PictureWidth(LeftPicture), PictureHeight(BottomPicture)};
}

// The game process is stopped first; it may pass its handle to the grace thread. The game message
// procedure is removed before the container is destroyed, so no game message reaches a host being
// torn down. The boss key is released only if a window was made.
GameWindowHost::~GameWindowHost()
{
    StopGameProcess();
    if (Container) {
        RemoveGameMessageProcedure(Container.Get());
        Container.Reset();
    }
    if (HasWindow()) {
        UnregisterBossKey(GetHandle());
        ForgetBossKeyHost(GetHandle());
    }
}

// The base Create builds the buttons and the window. RestoreRect is scaled only then, once Scale
// is known.
bool GameWindowHost::Create(const xString& name)
{
    if (!SkinWindow::Create(name))
        return false;
    RestoreRect = ToPixels(kInitialRestoreRect, Scale);
    for (size_t i = 0; i < Buttons.Size(); ++i) {
        if (Buttons[i].ID.CompareNoCase(xNarrowString("game.restore")) == 0) {
            RestoreButton = i;
            // The host starts unmaximised, so only the maximise button shows. A missing button
            // leaves its index at SIZE_MAX, which UpdateMaximizeButtons skips.
            Buttons[i].Visible = false;
        } else if (Buttons[i].ID.CompareNoCase(xNarrowString("game.max")) == 0) {
            MaxButton = i;
        }
    }
    LayOut();
    xRect area;
    GetContentRect(area);
    // Because it has WS_POPUP and the host as its parent, the container is an owned popup placed
    // in screen coordinates. It starts at the content area's corner with a fixed size;
    // PlaceContainer later fits it to the frame.
    Container.Reset(CreateWindowExW(0, kAppWindowClass, L"3dWin", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                    area.Left, area.Top, kContainerWidth, kContainerHeight, GetHandle(), nullptr,
                                    GApplication->Instance, nullptr));
    // A failure returns false even though the host window itself already exists.
    if (!Container) {
        KLOG_ERROR("The game container cannot be created (error %lu)", GetLastError());
        return false;
    }
    UpdateWindow(Container.Get());
    // From here on, the game's messages to the container reach this host's OnGame methods.
    InstallGameMessageProcedure(Container.Get(), *this);
    LoadBossKeySetting(GetHandle());
    return true;
}

GameFrameMetrics GameWindowHost::PixelMetrics() const
{
    return GameFrameMetrics{ToPixels(Metrics.Top, Scale), ToPixels(Metrics.Side, Scale), ToPixels(Metrics.Bottom, Scale)};
}

// Yields an empty rectangle when there is no window or the system call fails, so callers always
// get a value.
xRect GameWindowHost::WindowRect() const
{
    RECT rect = {};
    if (!HasWindow() || !GetWindowRect(GetHandle(), &rect))
        return xRect();
    return xRect{rect.left, rect.top, rect.right, rect.bottom};
}

bool GameWindowHost::GetContentRect(xRect& rect)
{
    if (!HasWindow())
        return false;
    const xRect window = WindowRect();
    // The area is computed only from the window's size, the maximised state and the scaled
    // metrics.
    rect = GameAreaRect(window.Width(), window.Height(), Maximized, PixelMetrics());
    return true;
}

void GameWindowHost::PlaceContainer()
{
    // Owned, not a child: placed in screen coordinates, following the host. A minimised host has
    // no area to cover.
    if (!Container || !HasWindow() || IsIconic(GetHandle()))
        return;
    // Tick calls this on every frame, so the container is moved only when its rectangle actually
    // differs.
    const xRect target = ContainerScreenRect(WindowRect(), Maximized, PixelMetrics());
    RECT now = {};
    GetWindowRect(Container.Get(), &now);
    if (now.left != target.Left || now.top != target.Top || now.right != target.Right || now.bottom != target.Bottom)
        MoveTo(Container.Get(), target);
}

bool GameWindowHost::PointInVisibleButton(int32_t x, int32_t y) const
{
    // Buttons are laid out in layout units, while x and y are window-relative pixels.
    return ButtonAt(Buttons, ToLayoutUnits(x, Scale), ToLayoutUnits(y, Scale)) >= 0;
}

xWindowZone GameWindowHost::HitTest(int32_t x, int32_t y)
{
    if (!HasWindow())
        return xWindowZone::NotInWindow;
    const xRect window = WindowRect();
    return GameHostHitTest(x, y, window.Width(), window.Height(), Maximized, PointInVisibleButton(x, y), PixelMetrics());
}

bool GameWindowHost::OnMouseDoubleClick(xMouseButton, float, float)
{
    POINT cursor = {};
    if (!HasWindow() || !GetCursorPos(&cursor))
        return false;
    const xRect window = WindowRect();
    // The screen cursor is made window-relative. For example, a cursor at 510,320 over a window at
    // 500,300 gives 10,20.
    const int32_t x = cursor.x - window.Left, y = cursor.y - window.Top;
    if (!DoubleClickTogglesMaximize(y, PointInVisibleButton(x, y), PixelMetrics()))
        return false;
    if (!Maximized) {
        Maximize();
    } else {
        // Restore does not clear the flag itself, and UpdateMaximizeButtons inside it reads the
        // flag, so it is cleared first.
        Maximized = false;
        Restore();
    }
    return false;
}

bool GameWindowHost::OnSize(int32_t width, int32_t height, bool minimized)
{
    // The base class handles the size first; then the container follows the new frame.
    SkinWindow::OnSize(width, height, minimized);
    PlaceContainer();
    return true;
}

void GameWindowHost::OnMove(int32_t x, int32_t y)
{
    SkinWindow::OnMove(x, y);
    PlaceContainer();
}

bool GameWindowHost::OnSystemCommand(xWindowAction action)
{
    // Maximized is left as it was, so the buttons shown match the frame's current state.
    if (action == xWindowAction::Restore && HasWindow()) {
        ShowWindow(GetHandle(), SW_RESTORE);
        Invalidate(true);
    }
    UpdateMaximizeButtons();
    return true;
}

bool GameWindowHost::OnButtonClick(SkinButton& button)
{
    const xNarrowString& id = button.ID;
    // "game.hide" must match exactly in case; every other ID is compared without regard to case.
    if (id == xNarrowString("game.hide")) {
        Hide();
    } else if (id.CompareNoCase(xNarrowString("game.min")) == 0) {
        Minimize();
    } else if (id.CompareNoCase(xNarrowString("game.max")) == 0) {
        Maximized = true;
        Maximize();
    } else if (id.CompareNoCase(xNarrowString("game.restore")) == 0) {
        Maximized = false;
        Restore();
    } else if (id.CompareNoCase(xNarrowString("game.close")) == 0) {
        RequestGameClose();
    } else if (id.CompareNoCase(xNarrowString("game.bosskey")) == 0) {
        ShowBossKeyDialog(GetHandle());
    }
    return true;
}

void GameWindowHost::OnClose()
{
    RequestGameClose();
}

void GameWindowHost::Show()
{
    SkinWindow::Show();
    // SW_SHOWNA shows the container without activating it, so the host keeps activation.
    if (Container)
        ShowWindow(Container.Get(), SW_SHOWNA);
    Invalidate(true);
}

void GameWindowHost::Hide()
{
    SkinWindow::Hide();
    if (Container)
        ShowWindow(Container.Get(), SW_HIDE);  // the game hides with it
    Around.ShowTrayBalloon(xString(u"微端窗口已隱藏"), Profile().GetProductTitle());
}

void GameWindowHost::Maximize()
{
    if (!HasWindow())
        return;
    Maximized = true;
    HWND handle = GetHandle();
    // A minimised window is first brought back, so that it is the window that fills the work area
    // and its rectangle, not the icon's, is what a restore returns to.
    if (IsIconic(handle))
        ShowWindow(handle, SW_RESTORE);
    // The work area is taken near the window, so on a system with several monitors it is the
    // monitor the window is on.
    const xRect workArea = WorkAreaNear(handle);
    const xRect current = WindowRect();
    if (!(current == workArea))
        RestoreRect = current;  // maximising twice keeps the rectangle from before the first
    MoveTo(handle, workArea);
    // The container is placed directly so it follows the frame's new rectangle at once.
    PlaceContainer();
    UpdateWindow(handle);
    UpdateMaximizeButtons();
}

void GameWindowHost::Restore()
{
    if (!HasWindow())
        return;
    HWND handle = GetHandle();
    if (IsIconic(handle))
        ShowWindow(handle, SW_RESTORE);
    MoveTo(handle, RestoreRect);
    UpdateWindow(handle);
    UpdateMaximizeButtons();
}

void GameWindowHost::UpdateMaximizeButtons()
{
    // Exactly one of the two buttons is visible at a time. LayOut then re-places them, and
    // PollHover updates hover, since a different button now sits under the cursor.
    if (RestoreButton < Buttons.Size())
        Buttons[RestoreButton].Visible = Maximized;
    if (MaxButton < Buttons.Size())
        Buttons[MaxButton].Visible = !Maximized;
    LayOut();
    PollHover();
    Invalidate(true);
}

void GameWindowHost::ToggleGameWindow()
{
    if (!HasWindow())
        return;
    HWND handle = GetHandle();
    // Hide returns without raising anything. Every showing choice brings the host to the front and
    // makes it the foreground window.
    switch (ChooseGameWindowToggle(IsShown(), IsIconic(handle) != FALSE, Maximized)) {
    case GameWindowToggle::Hide:
        Hide();
        return;
    case GameWindowToggle::Show:
        Show();
        break;
    case GameWindowToggle::ShowAndMaximize:
        Show();
        Maximize();
        break;
    case GameWindowToggle::ShowAndRestore:
        Show();
        Restore();
        break;
    }
    BringToFront(false);
    SetForegroundWindow(handle);
}

bool GameWindowHost::OnHotKey(int32_t, LPARAM)
{
    // While the boss key is off, the hot key is reported as not handled.
    if (!IsBossKeyEnabled())
        return false;
    ToggleGameWindow();
    return true;
}

void GameWindowHost::DrawContent(Gdiplus::Graphics& graphics)
{
    // Drawn in layout units (the window paints scaled); the window's size rounded up to them.
    const xRect window = WindowRect();
    const INT width = -ToLayoutUnits(-window.Width(), Scale), height = -ToLayoutUnits(-window.Height(), Scale);
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeBilinear);
    Gdiplus::ImageAttributes tiling;
    // Tiled wrapping keeps bilinear stretching from blending black or transparent pixels into the
    // picture's edges.
    tiling.SetWrapMode(Gdiplus::WrapModeTile, Gdiplus::Color(0xFF000000), FALSE);
    const auto stretch = [&](const SkinPicture& picture, INT x, INT y, INT w, INT h) {
        // A zero or negative size is skipped. That happens for the side strips when the window is
        // shorter than the top and bottom strips together.
        if (picture != nullptr && w > 0 && h > 0)
            graphics.DrawImage(picture.get(), Gdiplus::Rect(x, y, w, h), 0, 0, INT(picture->GetWidth()),
                               INT(picture->GetHeight()), Gdiplus::UnitPixel, &tiling);
    };
    const INT top = Metrics.Top, side = Metrics.Side, bottom = Metrics.Bottom;
    stretch(TopPicture, 0, 0, width, top);
    if (Logo != nullptr)
        graphics.DrawImage(Logo.get(), 10, 0, INT(Logo->GetWidth()), INT(Logo->GetHeight()));
    const xString server = Profile().GetServerNameTemplate();
    if (!server.IsEmpty()) {
        // Every "$sid" in the template is replaced by the profile's sid, converted from UTF-8.
        const xString text = server.ReplaceAll(xString(u"$sid"), Utf8ToUtf16(Profile().SidString));
        // The text is centred on a 14-unit line. With a 40-unit top strip, y is (40 - 14) / 2 =
        // 13; a strip of 14 or less gives 0.
        const float y = top > 14 ? float((top - 14) / 2) : 0.0f;
        // The text starts 20 units past the logo's width, which leaves a 10-unit gap after the
        // logo drawn at x = 10.
        DrawSkinText(graphics, text, 0xD7D7D7, Gdiplus::RectF(float(PictureWidth(Logo) + 20), y, 300.0f, 20.0f), true);
    }
    // A maximised frame draws only its top strip. Unmaximised, the left picture is used for both
    // side strips.
    if (!Maximized) {
        stretch(BottomPicture, 0, height - bottom, width, bottom);
        stretch(LeftPicture, 0, top, side, height - bottom - top);
        stretch(LeftPicture, width - side, top, side, height - bottom - top);
    }
}
