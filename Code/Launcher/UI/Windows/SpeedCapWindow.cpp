/*
 * Runs the speed cap dialog. Open loads the saved cap into Chosen_, the slower and faster buttons
 * step it and repaint, OK writes it back and applies it to downloads, and cancel or closing only
 * hide the window. DrawContent paints the cap's text centred in the value slot, and
 * RedrawnContentArea limits each repaint to that slot.
 */
#include "Launcher/UI/Windows/SpeedCapWindow.h"

#include "Engine/Common/xLog.h"
#include "Launcher/Core/DownloadSpeedCap.h"
#include "Launcher/Core/LauncherSettings.h"
#include "Launcher/UI/Widgets/SpeedCapChoice.h"

namespace {

// The dark slot of the art between the two buttons (layout units).
const xRect kValueSlot{110, 88, 250, 124};
constexpr uint32_t kValueColour = 0x8AD5F3;  // the art's light gold, as COLORREF

}  // namespace

void SpeedCapWindow::Open()
{
    if (!HasWindow() && !Create(xString(u"SpeedCap")))
        return;
    // The cap is read again on every Open, so steps that were cancelled earlier are gone when the
    // dialog returns.
    Chosen_ = ParseSpeedCap(ReadSettingsFile());
    CenterOnMonitor();
    Show();
    SetForegroundWindow(GetHandle());
    Invalidate();
}

bool SpeedCapWindow::OnButtonClick(SkinButton& button)
{
    const xNarrowString& id = button.ID;
    if (id == xNarrowString("slower") || id == xNarrowString("faster")) {
        // The second argument is true only for "faster"; what happens past either end of the
        // ladder is decided by StepSpeedCap.
        Chosen_ = StepSpeedCap(Chosen_, id == xNarrowString("faster"));
        Invalidate();
    } else if (id == xNarrowString("ok")) {
        Save();
        Hide();
    } else if (id == xNarrowString("cancel")) {
        Hide();
    }
    return true;
}

void SpeedCapWindow::OnClose()
{
    Hide();
}

void SpeedCapWindow::Save()
{
    // Only the cap is replaced in a fresh read of the file, so other settings keep their saved
    // values. The cap is applied even when writing fails, so it still holds for this run.
    if (!WriteSettingsFile(WithSpeedCap(ReadSettingsFile(), Chosen_)))
        KLOG_ERROR("The speed cap could not be saved in Setting.ini");
    ApplyDownloadSpeedCap(Chosen_);
}

xRect SpeedCapWindow::RedrawnContentArea(int32_t, int32_t) const
{
    return kValueSlot;
}

void SpeedCapWindow::DrawContent(Gdiplus::Graphics& graphics)
{
    const xString text = SpeedCapText(Chosen_);
    const float width = MeasureSkinText(graphics, text, true);
    const float left = float(kValueSlot.Left) + (float(kValueSlot.Width()) - width) / 2.0f;
    DrawSkinText(graphics, text, kValueColour,
                 Gdiplus::RectF(left, float(kValueSlot.Top), width + 4.0f, float(kValueSlot.Height())), true);
}
