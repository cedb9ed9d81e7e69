// Tolvar.exe, the sample game: a small stand-in for the game that the demo and the tests start
// through the launcher. It records the command line it received in "Tolvar.args.txt" beside
// itself, and the arguments the system reads from it (CommandLineToArgvW), one a line after the
// program's own, in "Tolvar.argv.txt"; it shows its picture over the launcher's container window, following it (or in a window of
// its own when started without one), reports its window and readiness to the container, and reports its
// end when asked to close. A file "Tolvar.ignore-close" beside it, or the environment variable
// TOLVAR_IGNORE_CLOSE=1, makes it ignore close requests.
#include "Engine/Common/Windows/Win32Owners.h"
#include "Tools/SampleGame/SampleGameArguments.h"
#include "Tools/SampleGame/SampleGameMessages.h"
#include "Tools/SampleGame/Windows/TolvarWindow.h"

#include <shellapi.h>

#include <cstdint>
#include <vector>

namespace {

// The arguments after the program's own name, as the system's command-line reader splits them.
std::vector<xString> SystemArguments()
{
    std::vector<xString> arguments;
    int count = 0;
    LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count);
    if (list == nullptr)
        return arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(FromWide(list[i]));
    LocalFree(list);
    return arguments;
}

// The folder of this executable, ending with a backslash.
xString ModuleFolder()
{
    std::vector<wchar_t> buffer(32768);
    DWORD length = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
    xString path = FromWide(buffer.data(), length);
    uint32_t slash = path.FindLast(u'\\');
    return slash == xString::NotFound ? xString() : path.Substring(0, slash + 1);
}

bool IgnoresCloseRequests(const xString& folder)
{
    wchar_t value[8] = {};
    DWORD length = GetEnvironmentVariableW(L"TOLVAR_IGNORE_CLOSE", value, 8);
    if (length > 0 && length < 8 && !(length == 1 && value[0] == L'0'))
        return true;
    return GetFileAttributesW(Wide(folder + u"Tolvar.ignore-close")) != INVALID_FILE_ATTRIBUTES;
}

// The container named on the command line, when it is a window that exists.
HWND LiveContainer(uint64_t handle)
{
    if (handle == 0 || handle > UINTPTR_MAX)
        return nullptr;
    HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(handle));
    return IsWindow(window) ? window : nullptr;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int)
{
    SampleGameArguments arguments = ParseSampleGameCommandLine(FromWide(GetCommandLineW()));
    xString folder = ModuleFolder();
    WriteTextFile(folder + u"Tolvar.args.txt", arguments.Received, false);
    const std::vector<xString> split = SystemArguments();
    xString lines;
    for (const xString& argument : split)
        lines += argument + u"\n";
    WriteTextFile(folder + u"Tolvar.argv.txt", lines, false);

    TolvarWindowOptions options;
    options.Container = LiveContainer(arguments.Container);
    options.IgnoreClose = IgnoresCloseRequests(folder);
    options.Caption = xString(u"container ") + (options.Container != nullptr ? xString::Printf(u"%llu",
                          static_cast<unsigned long long>(arguments.Container)) : xString(u"none")) +
                      u"   " + (split.size() >= 2 ? split[1] : xString());
    options.EventLogPath = folder + u"Tolvar.log.txt";
    WriteTextFile(options.EventLogPath, options.Container != nullptr ? u"started in a container\r\n"
                                                                     : u"started in a window of its own\r\n", false);

    TolvarWindow window(options);
    if (!window.Create(instance))
        return 1;
    if (options.Container != nullptr)
    {
        PostMessageW(options.Container, kReportWindowMessage, reinterpret_cast<WPARAM>(window.Handle()), 0);
        PostMessageW(options.Container, kReportReadyMessage, 0, 0);
    }
    return window.RunMessageLoop();
}
