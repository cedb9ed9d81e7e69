#pragma once
// The base of every skinned top-level window: built from a skin layout, it draws its pictures and
// buttons, turns pointer events into button states and clicks, and lets its caption area drag it.
// It is its own native window: the window procedure calls it directly. Every operation that needs
// the native window does nothing while the window is missing.
#include "Engine/Common/Windows/xAppWindow.h"
#include "Engine/Common/xWindowRules.h"
#include "Launcher/UI/Skin/SkinLayout.h"
#include "Launcher/UI/Widgets/PixelPatch.h"
#include "Launcher/UI/Widgets/SkinButtons.h"
#include "Launcher/UI/Windows/SkinGraphics.h"
#include "Launcher/UI/Windows/SkinPaintBuffer.h"
#include "Launcher/UI/Windows/WebPageSlot.h"

#include <windows.h>

#include <memory>

class SkinWindow : public xAppWindow
{
public:
    SkinWindow();
    ~SkinWindow() override;  // its pages first, then (the base) the native window
    SkinWindow(const SkinWindow&) = delete;
    SkinWindow& operator=(const SkinWindow&) = delete;

    // Builds the window from the layout `name` (+ ".xml") of the resource pack. False, with a log
    // line, when the layout is missing or refused: the window then stays without a native side.
    virtual bool Create(const xString& name);
    // Builds the window from a layout already read. Its web pages are not made yet: MakePages
    // makes them when the owner wants them (the main frame's after its first paint).
    bool CreateFromLayout(const SkinLayout& layout, const xString& name);
    // Makes a page for each WebPage element of the layout, once; a window already shown shows
    // them on its next tick.
    void MakePages();
    virtual bool GetContentRect(xRect& rect);
    bool OnMouseDown(xMouseButton button, float x, float y) override;
    bool OnMouseUp(xMouseButton button, float x, float y) override;
    bool OnMouseMove() override;
    bool OnSize(int32_t width, int32_t height, bool minimized) override;
    void OnPaint() override;
    void OnGetMinMaxInfo(xSizeLimits& limits) override;
    void OnMove(int32_t x, int32_t y) override;
    xWindowZone HitTest(int32_t x, int32_t y) override;
    bool OnSystemCommand(xWindowAction action) override;
    virtual bool OnButtonClick(SkinButton& button);
    // A call of its web page (window.external): item 0 the command, then its arguments.
    virtual void OnWebInvoke(const xStringList& list);
    virtual void Show();
    virtual void Hide();
    virtual void CenterOnMonitor();
    virtual void Minimize();
    virtual void Maximize();
    virtual void Restore();
    virtual void Navigate(const xString& url);
    // Restored when minimised, then in front and the foreground window.
    void BringBack();
    virtual void Tick(float seconds);
    virtual void DrawContent(Gdiplus::Graphics& graphics);

    // The layout's window description, in layout units (the native window's is scaled).
    const xWindowDefinition& GetLayoutDefinition() const { return LayoutDefinition; }
    // The skin's scale on the window's monitor, in percent (100, 125, 150 or 200): the window is
    // that much larger than its layout, and paints scaled.
    int32_t ScalePercent() const { return Scale; }
    // The monitor's DPI changed (WM_DPICHANGED, or the window moved to another monitor): the
    // scale is chosen again, the window resized at its suggested place and drawn again.
    void OnDpiChanged(uint32_t dpi, const RECT* suggested);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The page made for the layout's index-th page element that could be made, or null.
    WebPageSlot* Page(size_t index) const { return index < WebPages.Size() ? WebPages[index].Page.get() : nullptr; }
    // Redraws the whole window soon (on its next paint).
    void Invalidate(bool erase = false);
    // True once a picture of the shown window was handed to the system.
    bool HasPainted() const { return Painted; }
    // Draws the window as it would appear into top-down 32-bit premultiplied BGRA pixels.
    bool Snapshot(ByteVector& pixels, int32_t& width, int32_t& height);

protected:
    // The layout's pictures are decoded only while they are drawn into the window's picture.
    struct ImageEntry
    {
        xNarrowString Path;
        int32_t Left = 0, Top = 0;
    };
    // Button pictures are decoded when the window is first drawn: a window built hidden (the
    // loading window) holds none of them until it is shown.
    struct ButtonArt
    {
        SkinPicture Normal, Hover, Click;
    };

    // Adds a button that the layout does not name (the window draws it itself when it has no
    // pictures); returns its index.
    size_t AddButton(const SkinButton& button);
    // Hover polling: states from the cursor position; redraws when any changed.
    void PollHover();
    // Adds the seconds to the shared hover timer and polls every 0.1 s.
    void TickHover(float seconds);
    void LayOut();
    // The part of a width x height window that DrawContent may draw into (all of it unless a
    // window says it draws nothing there).
    virtual xRect RedrawnContentArea(int32_t width, int32_t height) const;

    // A pointer position relative to the window's top-left corner, in layout units.
    void CursorInLayoutUnits(int32_t& x, int32_t& y) const;
    SkinPicture LoadScaledPicture(const xNarrowString& name) const;

    xWindowDefinition LayoutDefinition;  // in layout units
    int32_t Scale = 100;
    AlignedVector<ImageEntry> Images;
    AlignedVector<SkinButton> Buttons;  // in layout order; ButtonPictures[i] belongs to Buttons[i]
    AlignedVector<ButtonArt> ButtonPictures;
    // One per page that could be made, with its own element: a page that failed leaves no slot
    // and moves no other page onto its rectangle.
    struct PagePlace
    {
        SkinWebPageElement Element;
        std::unique_ptr<WebPageSlot> Page;
    };
    AlignedVector<PagePlace> WebPages;
    AlignedVector<SkinWebPageElement> PageElements;  // the layout's, made into pages by MakePages
    bool PagesMade = false;
    xNarrowString PageUrl;
    bool LeftButtonDown = false;
    bool MiddleButtonDown = false;

private:
    bool ButtonPicturesLoaded = false;
    bool Painted = false;
    bool PagesWaiting = false;  // shown, its pages not yet: they follow the first frame
    void ShowWaitingPages();
    ButtonArt LoadButtonArt(const SkinButton& button) const;
    // The scale for the DPI, the largest that keeps the window inside the work area.
    int32_t ScaleFor(uint32_t dpi, const xRect& workArea) const;
    void LoadButtonPictures();
    // Leaves this paint's pixels in Frame: the layout's pictures, then content and buttons.
    bool Compose(int32_t width, int32_t height);
    AlignedVector<xRect> RedrawnAreas(int32_t width, int32_t height);
    void DrawLayoutPictures();
    void ReleaseFrameWithoutPictures();
    void Render(HDC target);
    void DrawButtons(Gdiplus::Graphics& graphics);

    std::unique_ptr<PaintBuffer> Frame;  // the window's picture as last drawn
    AlignedVector<PixelPatch> Backdrop;  // the layout's pixels under each redrawn area
};

// The work area of the monitor nearest to the window.
xRect WorkAreaNear(HWND handle);
