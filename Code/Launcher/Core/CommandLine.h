#pragma once
// The process command line: the engine's tokenizer and the launcher's switches.
#include "Engine/Common/AlignedVector.h"
#include "Engine/Common/xString.h"

#include <cstdint>
#include <functional>

class GameProfile;

// Splits a command line at spaces (only code 32; tabs are ordinary characters). No escapes.
class xCommandLine
{
public:
    enum TokenKind : uint32_t
    {
        KindSwitch = 1,  // began with "-"; a run of leading dashes is kept as one
        KindWord = 2,    // plain word; double quotes inside it stay part of it
        KindQuoted = 3,  // text between double quotes, without them (possibly empty)
    };

    // With skipProgramName the first piece (quoted or not) is the program and is dropped; an
    // unterminated quote there leaves no tokens.
    xCommandLine(const xString& text, bool skipProgramName);

    uint32_t Count() const { return uint32_t(Kinds.Size()); }

    AlignedVector<uint32_t> Kinds;
    xStringList Tokens;
};

// What the launcher's command-line processing calls outside itself. The launcher uses the real
// operations (LauncherCommandLineActions); tests record the calls instead.
struct CommandLineActions
{
    std::function<xString(const xString& key)> RunAutoLogin;
    std::function<void()> QueueActivationRecord;
    std::function<void(const xString& requested)> SelectClientVersion;
    std::function<bool()> CheckLauncherUpdate;
    std::function<bool()> RunUpdatingMode;
    std::function<void()> RunUpdatedMode;
    std::function<void(const xNarrowString& text)> ReportEvent;
    std::function<double()> GetSeconds;
    std::function<void()> ExitLauncher;  // never returns in the launcher
};

CommandLineActions LauncherCommandLineActions();

// Applies the switches of one command line (program name included) to the run flags and the
// profile, and runs the update machinery the run-mode words ask for.
void ApplyLauncherCommandLine(const xString& commandLine, GameProfile& profile, const CommandLineActions& actions);

// Start-up's step: the process command line with the real operations. May end the process.
void ParseLauncherCommandLine();
