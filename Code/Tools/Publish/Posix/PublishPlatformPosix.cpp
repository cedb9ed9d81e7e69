/*
 * Implements the platform layer for POSIX systems. Arguments come from argv as given, and the
 * console needs no preparation. Terminal detection uses isatty. The replacing rename first flushes
 * the temporary file to disk with fsync and then renames it. The size of a remote file comes from
 * a libcurl HEAD request.
 */
#include "Tools/Publish/PublishPlatform.h"

#include "Launcher/LauncherShared/Module/Http/LauncherDownload.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

xNarrowStringList GetUtf8Arguments(int argc, char** argv)
{
    xNarrowStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.PushBack(xNarrowString(argv[i]));
    return arguments;
}

void PrepareConsole()
{
}

bool IsTerminal(FILE* stream)
{
    return isatty(fileno(stream)) != 0;
}

bool ReplaceWithFile(const std::filesystem::path& destination, const std::filesystem::path& temporary,
                     xNarrowString& error)
{
    // The temporary file is reopened only to fsync it, so that its bytes are on disk before the
    // rename makes them visible under the destination's name.
    int fd = open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || fsync(fd) != 0) {
        error = xNarrowString("cannot flush ") + temporary.c_str() + ": " + std::strerror(errno);
        if (fd >= 0)
            close(fd);
        return false;
    }
    close(fd);
    // rename replaces an existing destination in one step, and a reader sees either the old file
    // or the new one. On failure the temporary file is left in place.
    if (rename(temporary.c_str(), destination.c_str()) != 0) {
        error = xNarrowString("cannot rename ") + temporary.c_str() + " to " + destination.c_str() + ": " +
                std::strerror(errno);
        return false;
    }
    return true;
}

RemoteFileInfo QueryRemoteFile(const xNarrowString& url)
{
    RemoteFileInfo info;
    // The function-local static runs curl_global_init once per process. If that failed, this and
    // every later call return the default info: Status 0 and Size -1.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!initialised)
        return info;
    CURL* curl = curl_easy_init();
    if (!curl)
        return info;
    curl_easy_setopt(curl, CURLOPT_URL, url.CStr());
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "OrrDownload");
    // A HEAD answer has no body: a server silent for the downloader's speed window has failed.
    DownloadTimeouts timeouts = GetDownloadTimeouts();
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(timeouts.ConnectSeconds));
    // The whole request may take the connect allowance plus the speed window. For example, 10 s to
    // connect and a 30 s window give 40 s.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(timeouts.ConnectSeconds + timeouts.SpeedWindowSeconds));
    // Any HTTP answer, a 404 included, counts as a completed perform. A transport failure leaves
    // info at its defaults, so callers see status 0.
    if (curl_easy_perform(curl) == CURLE_OK) {
        long status = 0;
        curl_off_t length = -1;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        // curl reports -1 when the answer had no Content-Length, which is the same as
        // RemoteFileInfo's value for an absent length.
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        info.Status = uint32_t(status);
        info.Size = length;
    }
    curl_easy_cleanup(curl);
    return info;
}
