#pragma once
// The graphics part of the hardware survey runs in a short-lived child process of the launcher
// (the same executable started with GraphicsProbeSwitch), so that the graphics driver it loads
// never stays in the launcher (on a real machine the user-mode driver, under Wine the whole
// software renderer) and a driver that crashes or hangs takes only the probe down. The probe
// writes one line per finding to its standard output; the survey reads them as they arrive.
//
//   adapter <vendor id> <device id> <shader model 3: 0|1> <description to the line's end>
//   video-memory <megabytes>
//   format-check-begin
//   formats <GpuFormatCheck bits>
//   format-check-end
//   direct3d11
#include "Engine/Common/xString.h"
#include "Launcher/LauncherShared/Module/Services/HardwareSurvey.h"

#include <cstddef>

// The launcher's arguments that make it the probe: "-graphics-probe", with "direct3d11" after it
// when the Direct3D 11 check applies.
#define GraphicsProbeSwitch u"-graphics-probe"

// Whether the command line's words (after the program's own name) ask for the probe, and whether
// the Direct3D 11 check is asked too. Anything else is the launcher's ordinary start.
bool IsGraphicsProbeCommand(const xStringList& arguments, bool& direct3d11);
// The arguments that ask for the probe.
xString GraphicsProbeArguments(bool direct3d11);

// The probe's lines (each ends with "\n"); control characters of the description become spaces.
xNarrowString GraphicsAdapterLine(uint32_t vendorId, uint32_t deviceId, bool shaderModel3,
                                  const char* description, size_t length);
xNarrowString GraphicsNumberLine(const char* key, uint32_t value);

// What a line meant beyond the fields it filled: the survey logs the format check's two ends.
enum class GraphicsProbeEvent { None, FormatCheckBegins, FormatCheckEnds };
// Fills the record from one line (without its end of line); a malformed or unknown line fills
// nothing.
GraphicsProbeEvent ApplyGraphicsProbeLine(const char* line, size_t length, HardwareInfo& info);

// Splits what arrived into whole lines for ApplyGraphicsProbeLine and keeps the unfinished rest.
// A line longer than the limit is dropped whole (a probe never writes one).
class GraphicsProbeLines
{
public:
    template <typename OnLine>
    void Feed(const char* data, size_t size, OnLine&& onLine)
    {
        for (size_t i = 0; i < size; ++i) {
            const char c = data[i];
            if (c == '\n') {
                if (!Overlong_)
                    onLine(Pending_.Begin(), size_t(Pending_.Length()));
                Pending_.Clear();
                Overlong_ = false;
            } else if (c != '\r' && !Overlong_) {
                if (Pending_.Length() >= MaxLine) {
                    Overlong_ = true;
                    Pending_.Clear();
                } else {
                    Pending_.Append(c);
                }
            }
        }
    }

    static constexpr uint32_t MaxLine = 512;

private:
    xNarrowString Pending_;
    bool Overlong_ = false;
};
