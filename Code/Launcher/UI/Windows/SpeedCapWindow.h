#pragma once
// The speed cap dialog, opened from the tray menu: the cap for every download together, chosen
// with the slower and faster buttons along a ladder of caps; OK saves it in "Setting.ini" and
// hands it to the update engine, cancel (or closing) leaves the saved cap as it was.
#include "Launcher/UI/Windows/SkinWindow.h"

#include <cstdint>

class SpeedCapWindow : public SkinWindow
{
public:
    // Builds the window on first use, then shows it centred and in front with the saved cap.
    void Open();
    bool OnButtonClick(SkinButton& button) override;
    void OnClose() override;
    void DrawContent(Gdiplus::Graphics& graphics) override;
    uint64_t Chosen() const { return Chosen_; }

protected:
    xRect RedrawnContentArea(int32_t width, int32_t height) const override;

private:
    void Save();
    uint64_t Chosen_ = 0;
};
