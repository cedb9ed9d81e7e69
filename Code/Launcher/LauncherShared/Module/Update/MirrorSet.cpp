/*
 * Keeps an ordered list of mirror base addresses and an index to the current one, moving the index
 * forward when a fetch result blames the mirror. All mutable state is read and changed under
 * Mutex_, so several fetches may report at once; Primary and Count read only Urls_, which the
 * constructor fixes. Each move to another mirror, and each first serving of a file by a mirror, is
 * logged and passed to the optional report callback.
 */
#include "Launcher/LauncherShared/Module/Update/MirrorSet.h"

#include "Engine/Common/xLog.h"

bool MirrorShouldBeLeft(FetchResult result)
{
    switch (result) {
    case FetchResult::Unreachable:
    case FetchResult::Refused:
    case FetchResult::NotFound:  // a mirror that lacks a published file is behind the others
    case FetchResult::TooSlow:
    case FetchResult::Incomplete:
    case FetchResult::TooLarge:
    case FetchResult::Rejected:
        return true;
    case FetchResult::Complete:
    case FetchResult::WriteFailed:
    case FetchResult::NoSpace:
    case FetchResult::Stopped:
        return false;
    }
    // A value outside the listed enumerators ends here and keeps the mirror.
    return false;
}

xNarrowStringList SplitMirrorList(const xNarrowString& text)
{
    xNarrowStringList urls;
    xNarrowString piece;
    auto take = [&] {
        if (piece.IsEmpty())
            return;
        if (!piece.EndsWith(xNarrowString("/")))
            piece += "/";
        urls.PushBack(piece);
        piece.Clear();
    };
    // Reads up to the string's first NUL.
    for (const char* at = text.CStr(); *at; ++at) {
        if (*at == ',' || *at == ' ' || *at == '\t')
            take();
        else
            piece += *at;
    }
    take();
    return urls;
}

MirrorSet::MirrorSet(const xNarrowStringList& baseUrls)
{
    for (const xNarrowString& url : baseUrls) {
        if (url.IsEmpty())
            continue;
        // Empty entries are skipped, so Count may be smaller than the list given.
        Urls_.PushBack(url.EndsWith(xNarrowString("/")) ? url : url + "/");
    }
}

xNarrowString MirrorSet::Current() const
{
    std::lock_guard<std::mutex> guard(Mutex_);
    return Index_ < Urls_.Size() ? Urls_[Index_] : xNarrowString();
}

xNarrowString MirrorSet::Primary() const
{
    return Urls_.IsEmpty() ? xNarrowString() : Urls_[0];
}

bool MirrorSet::HasNext() const
{
    std::lock_guard<std::mutex> guard(Mutex_);
    // Example: with three mirrors and the index at 1, 2 < 3 holds, so one more mirror remains.
    return Index_ + 1 < Urls_.Size();
}

bool MirrorSet::Exhausted() const
{
    std::lock_guard<std::mutex> guard(Mutex_);
    return Index_ >= Urls_.Size();
}

bool MirrorSet::Leave(const xNarrowString& baseUrl, const xNarrowString& reason)
{
    std::lock_guard<std::mutex> guard(Mutex_);
    if (Index_ >= Urls_.Size())
        return false;
    // A late report about a mirror that another fetch already left changes nothing and returns
    // true, so the caller retries from Current().
    if (Urls_[Index_] != baseUrl)
        return true;
    // Reasons_ grows in step with Index_, so Reasons_[i] explains why Urls_[i] was left.
    Reasons_.PushBack(reason);
    ++Index_;
    const bool more = Index_ < Urls_.Size();
    const xNarrowString line = "Resource server " + baseUrl + " left for this run (" + reason + "); " +
                               (more ? "now using " + Urls_[Index_] : xNarrowString("every resource server has been left"));
    if (more)
        KLOG("%s", line.CStr());
    else
        KLOG_ERROR("%s", line.CStr());
    if (Report_)
        Report_(line);
    return more;
}

bool MirrorSet::MoveOn(const xNarrowString& baseUrl, const xNarrowString& what, FetchResult result)
{
    // The last mirror is never left through this path. HasNext and Leave each take the lock, and
    // Leave rechecks the index.
    if (!MirrorShouldBeLeft(result) || !HasNext())
        return false;
    return Leave(baseUrl, what + ": " + FetchResultText(result));
}

void MirrorSet::NoteServed(const xNarrowString& baseUrl, const xNarrowString& what)
{
    std::lock_guard<std::mutex> guard(Mutex_);
    // The mirror and the file, joined by a space, form the key; the linear scan logs each pair
    // once.
    const xNarrowString key = baseUrl + " " + what;
    for (const xNarrowString& served : Served_)
        if (served == key)
            return;
    Served_.PushBack(key);
    const xNarrowString line = what + " served by " + baseUrl;
    KLOG("%s", line.CStr());
    if (Report_)
        Report_(line);
}

xNarrowString MirrorSet::LeftSummary() const
{
    std::lock_guard<std::mutex> guard(Mutex_);
    xNarrowString text;
    // Mirrors are left strictly in order, so the i-th reason belongs to the i-th address.
    for (size_t i = 0; i < Reasons_.Size(); ++i)
        text += (i ? "; " : "") + Urls_[i] + " (" + Reasons_[i] + ")";
    return text;
}
