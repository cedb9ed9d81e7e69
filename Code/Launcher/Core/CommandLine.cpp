/*
 * Turns the process command line into tokens and applies the launcher's switches to the run flags
 * and the game profile. xCommandLine splits the text into tokens, each with a kind.
 * ApplyLauncherCommandLine has the profile validate them, refuses tokens with control characters,
 * and hands each remaining token to ApplySwitch. Afterwards it runs the update step unless an
 * auto-login supplied login arguments. Every outside effect goes through a CommandLineActions
 * table, so the real operations or recorders can be plugged in. Both login switches end in
 * ApplyLoginArguments.
 */
#include "Launcher/Core/CommandLine.h"

#include "Engine/Common/FileSystem.h"
#include "Engine/Common/SecretMask.h"
#include "Engine/Common/xLog.h"
#include "Engine/Common/xPlatformTime.h"
#include "Launcher/Core/GameProfile.h"
#include "Launcher/Core/LauncherMain.h"
#include "Launcher/Core/LauncherPlatform.h"
#include "Launcher/Core/PendingSelection.h"
#include "Launcher/Core/ProfileActions.h"
#include "Launcher/Core/RunFlags.h"
#include "Launcher/LauncherShared/Module/Services/AutoLogin.h"
#include "Launcher/LauncherShared/Module/Services/EventReporting.h"
#include "Launcher/LauncherShared/Module/Services/LauncherUpdate.h"
#include "Launcher/LauncherShared/Module/Update/DownloadStatus.h"

namespace
{
constexpr char16_t Space = u' ';
constexpr char16_t Quote = u'"';
constexpr char16_t Dash = u'-';

// Stops at the first space; returns end when no further space follows.
const char16_t* SkipToSpace(const char16_t* at, const char16_t* end)
{
    while (at != end && *at != Space)
        ++at;
    return at;
}

// Returns where the arguments start, or null when an unterminated quote swallows everything.
const char16_t* SkipProgramName(const char16_t* at, const char16_t* end)
{
    // A quoted program name may hold spaces. For "a b.exe"x y, this skips to the closing quote and
    // then on to the next space, so "x" goes with the name.
    if (at != end && *at == Quote)
    {
        ++at;
        while (at != end && *at != Quote)
            ++at;
        if (at == end)
            return nullptr;
        ++at;
    }
    return SkipToSpace(at, end);
}
}

// Walks the text once. Runs of spaces separate tokens and are never part of one. Tokens and Kinds
// grow in step, so index i in both describes the same token.
xCommandLine::xCommandLine(const xString& text, bool skipProgramName)
{
    const char16_t* at = text.Begin();
    const char16_t* const end = text.End();
    if (skipProgramName)
    {
        at = SkipProgramName(at, end);
        if (at == nullptr)
            return;
    }
    while (at != end)
    {
        if (*at == Space)
        {
            ++at;
            continue;
        }
        if (*at == Quote)
        {
            // A quote starts a token that runs to the next quote, or to the end of the text when
            // none follows. An empty pair gives an empty token.
            const char16_t* first = ++at;
            while (at != end && *at != Quote)
                ++at;
            Tokens.PushBack(xString(first, at));
            Kinds.PushBack(KindQuoted);
            // The closing quote is skipped only if present, so an unterminated quoted token ends
            // the loop.
            if (at != end)
                ++at;
            continue;
        }
        const char16_t* first = at;
        at = SkipToSpace(at, end);
        // first is never a space here, because spaces were skipped above.
        if (*first == Dash)
        {
            // Collapses a run of leading dashes to its last one. For example, "--x" and "---x"
            // both become "-x", and "--" alone becomes "-".
            while (at - first >= 2 && first[1] == Dash)
                ++first;
            Tokens.PushBack(xString(first, at));
            Kinds.PushBack(KindSwitch);
        }
        else
        {
            Tokens.PushBack(xString(first, at));
            Kinds.PushBack(KindWord);
        }
    }
}

namespace
{
// Compared with the lower-cased whole token, as a prefix or an exact word. The three ending in "="
// carry their value after the "=".
const xString AutoLoginKeySwitch(u"autologinkey=");
const xString LocalModeSwitch(u"localmode");
const xString ForceVersionSwitch(u"forceversion=");
const xString ForceArgSwitch(u"forcearg=");
const xString ClientInstallSwitch(u"clientinstall");

// Login arguments found on the command line: applied as a login from the page would be.
void ApplyLoginArguments(GameProfile& profile, const CommandLineActions& actions)
{
    profile.ParseClientArgs(profile.AutoLoginUrlParam);
    actions.QueueActivationRecord();
    // The empty request leaves the choice to the forced version; a cversion in the arguments just
    // set it.
    actions.SelectClientVersion(xString());
    profile.ReportStage("1002");
}

// Returns true when the exchange gave login arguments.
bool ApplyAutoLogin(const xString& token, GameProfile& profile, const CommandLineActions& actions)
{
    // The start event is reported before the length check, so a bare "autologinkey=" reports the
    // start but neither an end nor a time.
    const double start = actions.GetSeconds();
    actions.ReportEvent(xNarrowString("210,AutoKeyStart"));
    if (token.Length() <= AutoLoginKeySwitch.Length())
        return false;
    // The key keeps the token's own case; only the switch name was matched in lower case.
    const xString key = token.Substring(AutoLoginKeySwitch.Length());
    KLOG("autologinkey=%s", MaskSecret(Utf16ToUtf8(key)).CStr());
    profile.AutoLoginUrlParam = actions.RunAutoLogin(key);
    const xNarrowString loginArguments = Utf16ToUtf8(profile.AutoLoginUrlParam);
    KLOG("AutoLoginUrlParam: %s", MaskSecretIn(loginArguments, LoginToken).CStr());
    actions.ReportEvent(xNarrowString("220,AutoKeyEnd"));
    // Covers the exchange plus its logging. For example, a start of 10.0 and an end of 10.25
    // reports AutoKeyTime=0.250000.
    const float duration = float(actions.GetSeconds() - start);
    actions.ReportEvent(xNarrowString::Printf("230,AutoKeyTime=%f", double(duration)));
    // An empty answer still reports the end and time events, but applies nothing, and returns
    // false, so the update step may still run.
    if (profile.AutoLoginUrlParam.IsEmpty())
        return false;
    actions.ReportEvent(xNarrowString("240,AutoKeyData=") + loginArguments);
    ApplyLoginArguments(profile, actions);
    return true;
}

void ApplyForcedArguments(const xString& token, GameProfile& profile, const CommandLineActions& actions)
{
    // A bare "forcearg=" changes nothing.
    if (token.Length() <= ForceArgSwitch.Length())
        return;
    xString value = token.Substring(ForceArgSwitch.Length());
    // Query form key=value&key=value becomes the key:value,key:value form the parser reads.
    static const char16_t* const rewrites[][2] = {
        {u"{", u""}, {u"}", u""}, {u"\\", u""}, {u"\"", u""}, {u"&", u","}, {u"=", u":"},
    };
    // For example, sid=12&uid=ab becomes sid:12,uid:ab, and {\"sid\":\"12\"} becomes sid:12.
    for (const auto& rewrite : rewrites)
        value = value.ReplaceAll(xString(rewrite[0]), xString(rewrite[1]));
    // Stored on the profile because ApplyLoginArguments parses AutoLoginUrlParam, not this local
    // value.
    profile.AutoLoginUrlParam = value;
    KLOG("ForceArg: %s", Utf16ToUtf8(value).CStr());
    ApplyLoginArguments(profile, actions);
}

// Returns true when an auto-login applied login arguments.
bool ApplySwitch(const xString& token, GameProfile& profile, const CommandLineActions& actions)
{
    // A lower-cased copy is used for matching, so LocalMode and AUTOLOGINKEY= match too. Values
    // are cut from the original token, so they keep their case.
    xString lower = token;
    ToLowerInPlace(lower);
    if (lower.StartsWith(AutoLoginKeySwitch))
        return ApplyAutoLogin(token, profile, actions);
    if (lower == LocalModeSwitch)
    {
        KLOG("LocalMode On");
        DownloadStatus.LocalMode = true;
    }
    else if (lower.StartsWith(ForceVersionSwitch))
    {
        // A bare "forceversion=" leaves any earlier forced version in place.
        if (token.Length() > ForceVersionSwitch.Length())
        {
            ForceVersion = token.Substring(ForceVersionSwitch.Length());
            KLOG("ForceVersion=%s", Utf16ToUtf8(ForceVersion).CStr());
        }
    }
    else if (lower.StartsWith(ForceArgSwitch))
    {
        ApplyForcedArguments(token, profile, actions);
    }
    else if (lower == ClientInstallSwitch)
    {
        // Read later when the start-up chooses which shortcuts to write.
        ClientInstall = true;
    }
    // Only a successful auto-login returns true. forcearg also applies login arguments but returns
    // false, so it does not hold back the update step.
    return false;
}

void RunUpdateMachinery(const xCommandLine& commandLine, const CommandLineActions& actions)
{
    // With no arguments after the program name, the launcher checks for its own update. A pending
    // update makes LauncherMain run the splash loop.
    if (commandLine.Count() == 0)
    {
        if (actions.CheckLauncherUpdate())
            UpdatePending = true;
        return;
    }
    // Only the first token chooses a run mode, compared without regard to case. Any other first
    // token runs no update step.
    const xString& first = commandLine.Tokens[0];
    if (first.CompareNoCase(xString(u"updating")) == 0)
    {
        // Ends the launcher when updating mode returns true; a false result lets the start-up go
        // on.
        if (actions.RunUpdatingMode())
            actions.ExitLauncher();
    }
    else if (first.CompareNoCase(xString(u"updated")) == 0)
    {
        actions.RunUpdatedMode();
    }
}
}

void ApplyLauncherCommandLine(const xString& text, GameProfile& profile, const CommandLineActions& actions)
{
    // The program name is dropped. An unterminated quote in the name leaves no tokens, so the line
    // is treated as having no arguments and leads to the update check.
    const xCommandLine commandLine(text, true);
    bool autoLoginApplied = false;
    if (commandLine.Count() > 0)
    {
        // The profile can refuse the whole line, which ends the launcher before any switch is
        // applied.
        if (!profile.ValidateCommandLine(commandLine.Tokens))
        {
            KLOG_ERROR("Command line args parse error");
            actions.ExitLauncher();
            return;
        }
        for (const xString& token : commandLine.Tokens)
        {
            // A newline in a value would forge log lines and reach the game's command line.
            if (HoldsControlCharacters(token))
            {
                // Only the switch's name is shown: the value may be a key.
                const uint32_t equals = token.Find(u"=");
                // Shows the text up to and including the first "=". For example, "forcearg=" is
                // shown for a forcearg value holding a newline. A token with no "=" shows only its
                // length.
                const xString name = equals == xString::NotFound ? xString() : token.Substring(0, equals + 1);
                KLOG_ERROR("Command line argument refused: it holds control characters: %s... (%u characters)",
                           EscapeControlText(Utf16ToUtf8(name)).CStr(), token.Length());
                continue;
            }
            // Tokens apply in command-line order, so a later value replaces an earlier one, such
            // as a forceversion= after a cversion.
            if (ApplySwitch(token, profile, actions))
                autoLoginApplied = true;
        }
    }
    // Also runs when there are no tokens; in that case it is the only step that checks for a
    // launcher update.
    if (!autoLoginApplied && profile.IsLauncherUpdateEnabled())
        RunUpdateMachinery(commandLine, actions);
}

CommandLineActions LauncherCommandLineActions()
{
    CommandLineActions actions;
    actions.RunAutoLogin = &RunLauncherAutoLogin;
    actions.QueueActivationRecord = &QueueLauncherActivationRecord;
    // Run by the windows once the loading window shows it (PendingSelection.h).
    actions.SelectClientVersion = &RequestClientVersionSelection;
    // These lambdas gather their settings and the platform's update system when they are called,
    // not when the table is built.
    actions.CheckLauncherUpdate = [] { return CheckLauncherUpdate(LauncherUpdateSettingsForProfile()); };
    actions.RunUpdatingMode = [] {
        return RunUpdatingMode(PlatformLauncherUpdateSystem(), LauncherVersionText, ConfiguredPublisher());
    };
    actions.RunUpdatedMode = [] { RunUpdatedMode(PlatformLauncherUpdateSystem(), LauncherVersionText); };
    actions.ReportEvent = &ReportEvent;
    actions.GetSeconds = &GetSeconds;
    actions.ExitLauncher = [] { ExitLauncher(); };
    return actions;
}

void ParseLauncherCommandLine()
{
    ApplyLauncherCommandLine(GetProcessCommandLine(), Profile(), LauncherCommandLineActions());
}
