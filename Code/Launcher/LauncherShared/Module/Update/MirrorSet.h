#pragma once
// The resource servers of one run (CDN mirrors serving the same published files), tried in the
// order given. The run fetches from the current one; a mirror that fails a fetch in a way another
// mirror may not (no connection, an error status, a stall, a reset, bytes that fail their
// checksum) is left for the rest of the run and the next one takes over. Mirrors need not be
// trusted: what they send is checked as it would be from a single server.
#include "Engine/Common/xString.h"
#include "Launcher/LauncherShared/Module/Http/LauncherDownload.h"

#include <functional>
#include <mutex>

// Whether a fetch that ended so is the mirror's doing (false for the local disk, a stop, success).
bool MirrorShouldBeLeft(FetchResult result);

// Splits a list of base addresses (separated by commas or blanks) and gives each a final "/";
// empty pieces are dropped.
xNarrowStringList SplitMirrorList(const xNarrowString& text);

class MirrorSet
{
public:
    // `baseUrls` in order of preference; each gets a final "/" when it lacks one.
    explicit MirrorSet(const xNarrowStringList& baseUrls);

    // The base address in use (ends with "/"); empty once every mirror was left.
    xNarrowString Current() const;
    // The first address given: the name of the whole set (its publish serials are kept under it).
    xNarrowString Primary() const;
    size_t Count() const { return Urls_.Size(); }
    // True when a mirror after the current one is left to try.
    bool HasNext() const;
    // True once every mirror was left.
    bool Exhausted() const;

    // Leaves `baseUrl` for the rest of the run, logging why and which mirror comes next. A mirror
    // that is no longer the current one (another fetch left it already) is not left twice. True
    // when a mirror is still in use afterwards.
    bool Leave(const xNarrowString& baseUrl, const xNarrowString& reason);
    // Leaves `baseUrl` only when another mirror follows and the fetch's end is the mirror's
    // doing: true when the caller should fetch again, at once, from Current().
    bool MoveOn(const xNarrowString& baseUrl, const xNarrowString& what, FetchResult result);

    // Logs that `what` came from `baseUrl`, once for each pair.
    void NoteServed(const xNarrowString& baseUrl, const xNarrowString& what);
    // "http://a/ (why); http://b/ (why)" for the mirrors left so far; empty when none was.
    xNarrowString LeftSummary() const;

    // Also hands each line about a mirror left or a file served to `report` (a tool prints
    // them); set before the run starts.
    void ReportTo(std::function<void(const xNarrowString& line)> report) { Report_ = std::move(report); }

private:
    mutable std::mutex Mutex_;
    xNarrowStringList Urls_;
    xNarrowStringList Reasons_;  // why each mirror before Index_ was left
    size_t Index_ = 0;
    xNarrowStringList Served_;   // "<mirror> <what>" already logged
    std::function<void(const xNarrowString&)> Report_;
};
