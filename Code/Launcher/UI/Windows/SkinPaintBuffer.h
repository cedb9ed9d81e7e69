#pragma once
// A top-down 32-bit device-independent bitmap selected into a memory device context. GDI+ draws
// into its pixels as premultiplied ARGB, which is what layered windows take.
#include "Engine/Common/Windows/Win32Owners.h"
#include "Launcher/UI/Widgets/WindowPlacement.h"

#include <windows.h>

#include <cstdint>
#include <memory>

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
