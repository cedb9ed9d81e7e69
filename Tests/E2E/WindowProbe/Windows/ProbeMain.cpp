// korvane-probe: looks at and drives the windows of other programs under the same Wine (or
// Windows session), for the end-to-end tests. Every answer is one JSON object per line on
// standard output.
// Exit codes: 0 done, 1 not found, timed out or refused, 2 bad usage.
#include "../JsonLine.h"
#include "../KeyChords.h"
#include "../ProbeArguments.h"
#include "Engine/Common/Windows/Win32Owners.h"
#include "MessageBoxes.h"
#include "SyntheticInput.h"
#include "WindowFacts.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

namespace
{
// Exit 1 covers not found, time-outs and refusals alike.
enum ExitCode { ExitDone = 0, ExitNotFound = 1, ExitUsage = 2 };

const char kUsage[] =
    "usage: korvane-probe COMMAND ...\n"
    "  list [--class C] [--title T] [--pid N] [--visible] [--children]\n"
    "  wait [--class C] [--title T] [--pid N] [--visible] [--gone] [--timeout S]\n"
    "  rect HWND\n"
    "  post HWND MSG [WPARAM [LPARAM]]        MSG: number, WM_CLOSE, WM_USER+190 ...\n"
    "  send HWND MSG [WPARAM [LPARAM]] [--timeout S]\n"
    "  copydata HWND NUMBER TEXT [--timeout S] WM_COPYDATA: NUMBER as dwData, TEXT as UTF-16\n"
    "  move X Y\n"
    "  click X Y [--double] [--right]        screen pixels, through SendInput\n"
    "  key CHORD... [--window HWND]          alt+f4, return, escape, ctrl+a, 0x41 ...\n"
    "  foreground HWND\n"
    "  msgbox [--pid N] [--title T] [--timeout S] [--answer ok|cancel|yes|no|...|enter|escape]\n"
    "  pixel X Y\n"
    "Prints one JSON object per line. Exit 0 done, 1 not found or timed out, 2 bad usage.\n";

constexpr double kDefaultTimeoutSeconds = 10;
// Pause between PollUntil's checks.
constexpr DWORD kPollMs = 50;

// Each answer is flushed as one line, so a test reading the pipe sees it before the probe exits.
void Print(const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Returns code, so a command can end with return Fail(...).
int Fail(int code, const std::string& message)
{
    std::fprintf(stderr, "korvane-probe: %s\n", message.c_str());
    return code;
}

// Thrown by Command and by the command functions and caught only in Run, which turns it into exit
// 2 with the usage text.
class UsageError
{
public:
    explicit UsageError(std::string message) : Message(std::move(message)) {}
    std::string Message;
};

// The arguments of one command, with typed readers that turn bad values into usage errors.
class Command
{
public:
    // Bad options throw here, so a command function works only with arguments already split into
    // known options.
    Command(const std::vector<std::string>& words, const std::set<std::string>& values, const std::set<std::string>& flags)
    {
        std::string error;
        if (!ParseProbeArguments(words, values, flags, Args_, error))
            throw UsageError(error);
    }
    const ProbeArguments& Args() const { return Args_; }

    // Both bounds are inclusive.
    void ExpectPositional(size_t least, size_t most) const
    {
        if (Args_.Positional.size() < least || Args_.Positional.size() > most)
            throw UsageError("wrong number of values");
    }
    // An absent value gives fallback, so "post HWND MSG" passes 0 for wParam and lParam; a value
    // that is present but not a number throws.
    int64_t Integer(size_t index, int64_t fallback = 0) const
    {
        if (index >= Args_.Positional.size())
            return fallback;
        int64_t value = 0;
        if (!ParseInteger(Args_.Positional[index], value))
            throw UsageError("not a number: " + Args_.Positional[index]);
        return value;
    }
    // An absent value and text that ParseHandle rejects both throw.
    HWND Handle(size_t index) const
    {
        HWND window = nullptr;
        if (index >= Args_.Positional.size() || !ParseHandle(Args_.Positional[index], window))
            throw UsageError("not a window handle");
        return window;
    }
    // Seconds become whole milliseconds, cut toward zero: 0.5 gives 500.
    DWORD TimeoutMs() const
    {
        double seconds = kDefaultTimeoutSeconds;
        if (const std::string* text = Args_.Value("timeout"))
            if (!ParseSeconds(*text, seconds))
                throw UsageError("bad --timeout " + *text);
        return DWORD(seconds * 1000);
    }
    // Class, title and pid narrow the filter only when given.
    WindowFilter Filter() const
    {
        WindowFilter filter;
        if (const std::string* name = Args_.Value("class"))
            filter.ClassName = *name;
        if (const std::string* title = Args_.Value("title"))
            filter.Title = *title;
        if (const std::string* pid = Args_.Value("pid"))
        {
            int64_t value = 0;
            // Only values that fit a DWORD, 0 to 0xFFFFFFFF, are taken.
            if (!ParseInteger(*pid, value) || value < 0 || value > 0xFFFFFFFF)
                throw UsageError("bad --pid " + *pid);
            filter.ProcessId = DWORD(value);
        }
        filter.VisibleOnly = Args_.Has("visible");
        return filter;
    }

private:
    ProbeArguments Args_;
};

// Calls probe until it is true or the time is up.
bool PollUntil(DWORD timeoutMs, const std::function<bool()>& probe)
{
    // probe always runs at least once, even with a time-out of 0. The last check can come up to
    // kPollMs after the deadline, plus the time probe takes.
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (!probe())
    {
        if (GetTickCount64() >= deadline)
            return false;
        Sleep(kPollMs);
    }
    return true;
}

int List(const std::vector<std::string>& words)
{
    const Command command(words, {"class", "title", "pid"}, {"visible", "children"});
    command.ExpectPositional(0, 0);
    // With --children, each window is followed by the lines of its child windows.
    for (HWND window : FindTopLevelWindows(command.Filter()))
    {
        Print(DescribeWindow(window));
        if (command.Args().Has("children"))
            for (HWND child : FindChildWindows(window))
                Print(DescribeWindow(child));
    }
    return ExitDone;
}

int Wait(const std::vector<std::string>& words)
{
    const Command command(words, {"class", "title", "pid", "timeout"}, {"visible", "gone"});
    command.ExpectPositional(0, 0);
    const WindowFilter filter = command.Filter();
    // --visible alone does not narrow the search enough, so at least one of the three is required.
    if (!filter.ClassName && !filter.Title && !filter.ProcessId)
        throw UsageError("wait needs --class, --title or --pid");
    const bool gone = command.Args().Has("gone");
    std::vector<HWND> found;
    const bool reached = PollUntil(command.TimeoutMs(), [&] {
        found = FindTopLevelWindows(filter);
        // Done when windows appear without --gone, or when none match with --gone.
        return gone == found.empty();
    });
    if (!reached)
        return Fail(ExitNotFound, gone ? "the window is still there" : "no such window before the time-out");
    if (gone)
        Print(JsonObject().Flag("gone", true).Line());
    else
        Print(DescribeWindow(found.front()));
    return ExitDone;
}

// The one window a command names; null when it does not exist (any more).
HWND OnlyWindowArgument(const std::vector<std::string>& words)
{
    // No options and exactly one value. A well-formed handle of a window that is gone gives null,
    // which callers report as exit 1 rather than bad usage.
    const Command command(words, {}, {});
    command.ExpectPositional(1, 1);
    const HWND window = command.Handle(0);
    return IsWindow(window) ? window : nullptr;
}

int Rect(const std::vector<std::string>& words)
{
    const HWND window = OnlyWindowArgument(words);
    if (window == nullptr)
        return Fail(ExitNotFound, "no such window");
    Print(DescribeWindow(window));
    return ExitDone;
}

int PostOrSend(const std::vector<std::string>& words, bool send)
{
    const Command command(words, send ? std::set<std::string>{"timeout"} : std::set<std::string>{}, {});
    // MSG is required; wParam and lParam are optional.
    command.ExpectPositional(2, 4);
    const HWND window = command.Handle(0);
    uint32_t message = 0;
    if (!ParseMessageNumber(command.Args().Positional[1], message))
        throw UsageError("not a message: " + command.Args().Positional[1]);
    // A negative number wraps: -1 becomes a WPARAM with every bit set.
    const WPARAM wParam = WPARAM(command.Integer(2));
    const LPARAM lParam = LPARAM(command.Integer(3));
    // Every argument is parsed before the window is checked, so bad usage exits 2 even for a
    // window that is gone.
    if (!IsWindow(window))
        return Fail(ExitNotFound, "no such window");
    if (!send)
    {
        // PostMessageW does not wait; "posted" only means the message was queued.
        if (!PostMessageW(window, message, wParam, lParam))
            return Fail(ExitNotFound, "PostMessage failed");
        Print(JsonObject().Flag("posted", true).Line());
        return ExitDone;
    }
    DWORD_PTR result = 0;
    // SMTO_ABORTIFHUNG gives up at once when the target's thread looks hung; otherwise the call
    // waits up to the time-out. The result is what the window procedure returned.
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, UINT(command.TimeoutMs()), &result))
        return Fail(ExitNotFound, "the window did not answer in time");
    // Printed as a signed number, so a procedure answering -1 shows -1.
    Print(JsonObject().Number("result", int64_t(LRESULT(result))).Line());
    return ExitDone;
}

// WM_COPYDATA carrying the text as UTF-16 (with its closing zero).
int CopyData(const std::vector<std::string>& words)
{
    const Command command(words, {"timeout"}, {});
    command.ExpectPositional(3, 3);
    const HWND window = command.Handle(0);
    // text must outlive the send, since lpData points into it.
    const xString text = Utf8ToUtf16(xNarrowString(command.Args().Positional[2].c_str()));
    COPYDATASTRUCT data = {};
    data.dwData = ULONG_PTR(command.Integer(1));
    // cbData counts the closing zero: "ab" is 3 UTF-16 units, 6 bytes.
    data.cbData = DWORD((text.Length() + 1) * sizeof(char16_t));
    data.lpData = const_cast<char16_t*>(text.CStr());
    if (!IsWindow(window))
        return Fail(ExitNotFound, "no such window");
    DWORD_PTR result = 0;
    // Sent, never posted, because data and the text it points to exist only during this call.
    if (!SendMessageTimeoutW(window, WM_COPYDATA, 0, LPARAM(&data), SMTO_ABORTIFHUNG, UINT(command.TimeoutMs()),
                             &result))
        return Fail(ExitNotFound, "the window did not answer in time");
    Print(JsonObject().Number("result", int64_t(LRESULT(result))).Line());
    return ExitDone;
}

// The cursor's actual position, so a test can see where it stopped when the point was not reached.
std::string CursorJson()
{
    POINT cursor{};
    GetCursorPos(&cursor);
    return JsonIntegers({cursor.x, cursor.y});
}

int Mouse(const std::vector<std::string>& words, bool click)
{
    // Only click takes --double and --right; move takes no options.
    const Command command(words, {}, click ? std::set<std::string>{"double", "right"} : std::set<std::string>{});
    command.ExpectPositional(2, 2);
    const int x = int(command.Integer(0)), y = int(command.Integer(1));
    const bool reached = click ? ClickMouseAt(x, y, command.Args().Has("right"), command.Args().Has("double"))
                               : MoveMouseTo(x, y);
    // The line is printed even when the point was not reached, before the exit code says so.
    Print(JsonObject().Flag("reached", reached).Raw("cursor", CursorJson()).Line());
    return reached ? ExitDone : Fail(ExitNotFound, "the cursor did not reach the point");
}

bool BringToForeground(HWND window)
{
    // A minimized window is restored first. SetForegroundWindow may be refused, so success is
    // judged by polling GetForegroundWindow for up to one second.
    if (IsIconic(window))
        ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
    return PollUntil(1000, [&] { return GetForegroundWindow() == window; });
}

int Foreground(const std::vector<std::string>& words)
{
    const HWND window = OnlyWindowArgument(words);
    if (window == nullptr)
        return Fail(ExitNotFound, "no such window");
    const bool done = BringToForeground(window);
    // Reports the window actually in front, which may be another one.
    Print(JsonObject().Flag("foreground", done).Raw("hwnd", HandleText(GetForegroundWindow())).Line());
    return done ? ExitDone : Fail(ExitNotFound, "the window did not come to the foreground");
}

int Key(const std::vector<std::string>& words)
{
    const Command command(words, {"window"}, {});
    if (command.Args().Positional.empty())
        throw UsageError("key needs at least one chord");
    std::vector<std::vector<uint16_t>> chords;
    // Every chord is parsed before any key is sent, so one bad chord anywhere sends nothing.
    for (const std::string& text : command.Args().Positional)
    {
        chords.emplace_back();
        if (!ParseKeyChord(text, chords.back()))
            throw UsageError("not a key chord: " + text);
    }
    if (const std::string* target = command.Args().Value("window"))
    {
        HWND window = nullptr;
        if (!ParseHandle(*target, window))
            throw UsageError("not a window handle: " + *target);
        if (!IsWindow(window) || !BringToForeground(window))
            return Fail(ExitNotFound, "the window did not come to the foreground");
    }
    // Chords are pressed in order; the first refused one stops the rest.
    for (const std::vector<uint16_t>& chord : chords)
        if (!PressKeyChord(chord))
            return Fail(ExitNotFound, "SendInput refused the keys");
    Print(JsonObject().Raw("foreground", HandleText(GetForegroundWindow())).Line());
    return ExitDone;
}

int MessageBoxCommand(const std::vector<std::string>& words)
{
    const Command command(words, {"pid", "title", "timeout", "answer"}, {});
    command.ExpectPositional(0, 0);
    const DWORD timeoutMs = command.TimeoutMs();
    const std::string* answer = command.Args().Value("answer");
    int buttonId = 0;
    std::vector<uint16_t> answerKey;
    // A button name gives an id; "enter" and "escape" become a key chord to press instead;
    // anything else is bad usage.
    if (answer && !ParseDialogButton(*answer, buttonId))
    {
        if (*answer == "enter" || *answer == "escape")
            ParseKeyChord(*answer, answerKey);
        else
            throw UsageError("bad --answer " + *answer);
    }
    WindowFilter filter = command.Filter();
    // Filter() reads only --pid and --title here, since --class is not among this command's
    // options; the dialog class and visibility are forced.
    filter.ClassName = "#32770";
    filter.VisibleOnly = true;
    std::vector<HWND> boxes;
    // When several boxes match, the first one found is used.
    if (!PollUntil(timeoutMs, [&] { return !(boxes = FindTopLevelWindows(filter)).empty(); }))
        return Fail(ExitNotFound, "no message box before the time-out");
    const HWND box = boxes.front();
    // The box may still be filling its controls when it first becomes visible (for seconds on a
    // loaded machine).
    // A short time-out given to find the box (it is up already) does not shorten these waits.
    const DWORD stepMs = std::max<DWORD>(timeoutMs, 3000);
    MessageBoxFacts facts;
    // The outcome of the wait is not checked: a box whose buttons never appear is described with
    // none, and an id answer then fails as "no such button".
    PollUntil(stepMs, [&] { return !(facts = ReadMessageBox(box)).Buttons.empty(); });
    Print(DescribeMessageBox(facts));
    if (!answer)
        return ExitDone;
    // A button answer is checked against the box's buttons first, giving its own error, and the
    // click may take up to stepMs.
    if (buttonId != 0)
    {
        const bool known = std::any_of(facts.Buttons.begin(), facts.Buttons.end(),
                                       [&](const MessageBoxButton& button) { return button.Id == buttonId; });
        if (!known)
            return Fail(ExitNotFound, "the message box has no such button");
        if (!PressMessageBoxButton(facts, buttonId, stepMs))
            return Fail(ExitNotFound, "the message box did not take the click before the time-out");
    }
    else if (!BringToForeground(box) || !PressKeyChord(answerKey))
        return Fail(ExitNotFound, "the message box refused the key");
    // The answer counts only once the box is destroyed or hidden. Like the steps before it, this
    // waits at least 3000 ms even with --timeout 1.
    if (!PollUntil(stepMs, [&] { return !IsWindow(box) || !IsWindowVisible(box); }))
        return Fail(ExitNotFound, "the message box stayed open after the answer");
    return ExitDone;
}

int Pixel(const std::vector<std::string>& words)
{
    const Command command(words, {}, {});
    command.ExpectPositional(2, 2);
    const int x = int(command.Integer(0)), y = int(command.Integer(1));
    const WindowDc screen(nullptr);
    // The whole screen's DC is read; GetPixel gives CLR_INVALID for a point outside it.
    const COLORREF colour = GetPixel(screen.Get(), x, y);
    if (colour == CLR_INVALID)
        return Fail(ExitNotFound, "no pixel there");
    // "#" plus six hex digits plus the closing zero fill all 8 bytes.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    Print(JsonObject().Raw("point", JsonIntegers({x, y})).Text("colour", text).Line());
    return ExitDone;
}

int Run(const std::vector<std::string>& arguments)
{
    // Each command word maps to a handler that gets the words after it.
    static const std::map<std::string, std::function<int(const std::vector<std::string>&)>> kCommands = {
        {"list", List},
        {"wait", Wait},
        {"rect", Rect},
        {"post", [](const std::vector<std::string>& w) { return PostOrSend(w, false); }},
        {"send", [](const std::vector<std::string>& w) { return PostOrSend(w, true); }},
        {"copydata", CopyData},
        {"move", [](const std::vector<std::string>& w) { return Mouse(w, false); }},
        {"click", [](const std::vector<std::string>& w) { return Mouse(w, true); }},
        {"key", Key},
        {"foreground", Foreground},
        {"msgbox", MessageBoxCommand},
        {"pixel", Pixel},
    };
    // With no arguments the usage goes to stderr with exit 2; an explicit help request prints it
    // to stdout with exit 0.
    if (arguments.empty() || arguments[0] == "--help" || arguments[0] == "help")
    {
        std::fputs(kUsage, arguments.empty() ? stderr : stdout);
        return arguments.empty() ? ExitUsage : ExitDone;
    }
    const auto found = kCommands.find(arguments[0]);
    if (found == kCommands.end())
        return Fail(ExitUsage, "unknown command " + arguments[0] + "\n" + kUsage);
    try
    {
        // Catches UsageError from a Command constructor or from the handler's own checks; no other
        // exception is caught here.
        return found->second(std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    }
    catch (const UsageError& error)
    {
        return Fail(ExitUsage, arguments[0] + ": " + error.Message + "\n" + kUsage);
    }
}
}  // namespace

int wmain(int argc, wchar_t** argv)
{
    // Lines go out as UTF-8 bytes, unchanged (no text-mode line ends).
    _setmode(_fileno(stdout), _O_BINARY);
    // Every argument after the program name is converted from UTF-16 to UTF-8, so all parsing and
    // JSON text work on UTF-8.
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
    {
        const xNarrowString utf8 = Utf16ToUtf8(FromWide(argv[i]));
        arguments.emplace_back(utf8.Begin(), utf8.End());
    }
    return Run(arguments);
}
