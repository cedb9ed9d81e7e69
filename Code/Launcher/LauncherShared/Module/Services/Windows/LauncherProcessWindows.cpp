/*
 * Starts launcher executables as detached processes. StartSignedLauncherProcess first opens the
 * file with read-only sharing, then checks its publisher signature and version resource through
 * CheckLauncherFile, and only then starts it with StartLauncherProcess. Because the handle stays
 * open until return, the file cannot be written, renamed or deleted between the check and the
 * start. Failures give false or process id 0, with a reason in whyNot.
 */
#include "Launcher/LauncherShared/Module/Services/LauncherProcess.h"

#include "Engine/Common/FileSystem.h"
#include "Engine/Common/Windows/Win32Owners.h"

uint32_t StartLauncherProcess(const xString& executable, const xString& arguments, const xString& currentDirectory)
{
    FileSystem& files = GetFileSystem();
    // The executable is quoted so that a path with spaces stays one argument; the arguments are
    // appended as given.
    xString commandLine = xString(u"\"") + files.ToSystemFilePath(executable) + u"\" " + arguments;
    // An empty directory becomes null below, so the child starts in the caller's current
    // directory.
    const xString directory = currentDirectory.IsEmpty() ? xString() : files.ToSystemDirectoryPath(currentDirectory);
    SECURITY_ATTRIBUTES security{};
    security.nLength = sizeof(security);
    security.bInheritHandle = TRUE;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwX = startup.dwY = startup.dwXSize = startup.dwYSize = DWORD(CW_USEDEFAULT);
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command-line buffer, so the string's own writable data is
    // passed rather than a temporary.
    if (!CreateProcessW(nullptr, reinterpret_cast<wchar_t*>(commandLine.Data()), &security, &security, TRUE,
                        DETACHED_PROCESS | NORMAL_PRIORITY_CLASS, nullptr,
                        directory.IsEmpty() ? nullptr : Wide(directory), &startup, &process))
        return 0;
    // Only the process id is returned; the thread and process handles are not kept.
    KernelHandle thread(process.hThread);
    KernelHandle started(process.hProcess);
    return process.dwProcessId;
}

bool CheckLauncherFile(const xString& executable, const PublisherIdentity& publisher, uint32_t version,
                       xNarrowString& whyNot)
{
    if (!VerifyPublisherSignature(executable, publisher, whyNot))
        return false;
    uint32_t found = 0;
    if (!ReadExecutableVersion(executable, found))
    {
        whyNot = "the file has no version resource";
        return false;
    }
    if (found != version)
    {
        whyNot.Format("its version resource gives %u, not %u", found, version);
        return false;
    }
    return true;
}

uint32_t StartSignedLauncherProcess(const xString& executable, const xString& arguments,
                                    const PublisherIdentity& publisher, uint32_t version, xNarrowString& whyNot)
{
    // Readers (the trust check, the loader) may open it; nobody may write, rename or delete it.
    KernelHandle held(CreateFileW(Wide(GetFileSystem().ToSystemFilePath(executable)), GENERIC_READ, FILE_SHARE_READ,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!held.IsValid())
    {
        whyNot.Format("the file cannot be opened (error %lu)", GetLastError());
        return 0;
    }
    // The checks run while held is still open, which it stays until this function returns, after
    // the start.
    if (!CheckLauncherFile(executable, publisher, version, whyNot))
        return 0;
    const uint32_t id = StartLauncherProcess(executable, arguments, xString());
    // Zero is StartLauncherProcess's only failure value.
    if (id == 0)
        whyNot.Format("the process could not be started (error %lu)", GetLastError());
    return id;
}
