// Path helpers over the engine's strings. Paths inside the engine use "/"; a backslash is
// accepted as a separator wherever a path is taken apart.
#include "Engine/Common/xString.h"

namespace {

template <typename Unit>
bool IsSeparator(Unit unit)
{
    return unit == Unit('/') || unit == Unit('\\');
}

template <typename Unit>
bool IsSeparatorOrColon(Unit unit)
{
    return IsSeparator(unit) || unit == Unit(':');
}

template <typename Unit>
xStringT<Unit> Literal(const char* ascii)
{
    xStringT<Unit> text;
    for (; *ascii; ++ascii)
        text.Append(Unit(*ascii));
    return text;
}

// True when the ".." at position begins a whole component: it is followed by "/" or the end.
template <typename Unit>
bool IsParentComponentAt(const xStringT<Unit>& path, uint32_t position)
{
    // Needs two dots at position followed by "/" or the end: in "a/..b" the ".." at 2 is followed
    // by 'b', so it is part of a name.
    uint32_t after = position + 2;
    return position + 2 <= path.Length() && path[position] == Unit('.') &&
           path[position + 1] == Unit('.') &&
           (after == path.Length() || path[after] == Unit('/'));
}

// Position of the first "/.." that names the parent folder, or NotFound.
template <typename Unit>
uint32_t FindParentStep(const xStringT<Unit>& path)
{
    // Finds a "/" whose next component is exactly "..": in "a/b/../c" this returns 3.
    for (uint32_t i = 0; i < path.Length(); ++i)
        if (path[i] == Unit('/') && IsParentComponentAt(path, i + 1))
            return i;
    return xStringT<Unit>::NotFound;
}

// Removes every "./" that is a whole component ("a./b" keeps its name).
template <typename Unit>
xStringT<Unit> RemoveCurrentFolderSteps(const xStringT<Unit>& path)
{
    xStringT<Unit> result;
    uint32_t length = path.Length();
    for (uint32_t i = 0; i < length; ++i) {
        // A "." is dropped only at a component start and only when a "/" follows, so "./a/./b"
        // becomes "a/b" while a trailing "." stays.
        bool componentStart = i == 0 || path[i - 1] == Unit('/');
        if (componentStart && path[i] == Unit('.') && i + 1 < length && path[i + 1] == Unit('/')) {
            ++i;  // skip "./"
            continue;
        }
        result.Append(path[i]);
    }
    return result;
}

template <typename Unit>
xStringT<Unit> CollapseRelativePathT(const xStringT<Unit>& input)
{
    const xStringT<Unit> doubleSlash = Literal<Unit>("//");
    const xStringT<Unit> slash = Literal<Unit>("/");
    xStringT<Unit> path = input;
    // Repeats until no "//" is left, so a run of several slashes ends as one.
    while (path.Find(doubleSlash) != xStringT<Unit>::NotFound)
        path = path.ReplaceAll(doubleSlash, slash);

    while (!path.IsEmpty()) {
        // A leading ".." or "/.." has nothing before it to cancel, so the whole result is empty.
        if (IsParentComponentAt(path, 0) || (path[0] == Unit('/') && IsParentComponentAt(path, 1)))
            return xStringT<Unit>();  // climbs above its own start
        uint32_t step = FindParentStep(path);
        if (step == xStringT<Unit>::NotFound)
            break;
        // Walk back over the component before "/..", passing over "." components.
        uint32_t componentEnd = step;
        uint32_t start = 0;
        bool found = false;
        // Each pass looks at the component ending at componentEnd; empty and "." components are
        // passed over toward the front until a real name is found or the path start is reached.
        while (componentEnd > 0) {
            uint32_t slashAt = componentEnd;
            while (slashAt > 0 && path[slashAt - 1] != Unit('/'))
                --slashAt;
            uint32_t componentStart = slashAt;
            uint32_t componentLength = componentEnd - componentStart;
            bool skip = componentLength == 0 || (componentLength == 1 && path[componentStart] == Unit('.'));
            if (!skip) {
                // For "a/b/../c" the step is at 3 and "b" starts at 2, so start is 1 and the cut
                // covers "/b/..", leaving "a/c".
                start = componentStart > 0 ? componentStart - 1 : 0;  // at its "/" when it has one
                found = true;
                break;
            }
            if (componentStart == 0)
                break;
            componentEnd = componentStart - 1;
        }
        if (!found)
            return xStringT<Unit>();  // only "." before the "..": it would climb out of the path
        // A colon in the part to be cut, as in "C:/..", means the ".." would cancel a drive, which
        // gives an empty result.
        for (uint32_t i = start; i < step; ++i)
            if (path[i] == Unit(':'))
                return xStringT<Unit>();  // would climb over a drive
        uint32_t removeEnd = step + 3;  // up to and including the ".."
        // A relative path loses its first component together with the "/" after the "..",
        // so "a/../b" stays relative as "b".
        if (start == 0 && path[0] != Unit('/') && removeEnd < path.Length())
            ++removeEnd;
        // A rooted path keeps its "/": for "/a/../b" start is 0 but path[0] is "/", so only
        // "/a/.." (units 0-4) is cut, leaving "/b".
        path.Replace(start, removeEnd - start, nullptr, nullptr);
    }
    // Current-folder steps are dropped only after every ".." has been resolved.
    return RemoveCurrentFolderSteps(path);
}

template <typename Unit>
xStringT<Unit> ToDirectoryPathT(const xStringT<Unit>& path)
{
    xStringT<Unit> result = path;
    Unit* p = result.Data();
    for (uint32_t i = 0; i < result.Length(); ++i)
        if (p[i] == Unit('\\'))
            p[i] = Unit('/');
    // Backslashes become "/" and a trailing "/" is added when missing; an empty path becomes "/".
    if (result.IsEmpty() || result[result.Length() - 1] != Unit('/'))
        result.Append(Unit('/'));
    return result;
}

uint32_t LastSeparator(const xString& path)
{
    for (uint32_t i = path.Length(); i > 0; --i)
        if (IsSeparator(path[i - 1]))
            return i - 1;
    return xString::NotFound;
}

}  // namespace

xString ToForwardSlashes(const xString& path)
{
    xString result = path;
    char16_t* p = result.Data();
    for (uint32_t i = 0; i < result.Length(); ++i)
        if (p[i] == u'\\')
            p[i] = u'/';
    return result;
}

xString ToDirectoryPath(const xString& path)
{
    return ToDirectoryPathT(path);
}

xNarrowString ToDirectoryPath(const xNarrowString& path)
{
    return ToDirectoryPathT(path);
}

xString CollapseRelativePath(const xString& path)
{
    return CollapseRelativePathT(path);
}

xNarrowString CollapseRelativePath(const xNarrowString& path)
{
    return CollapseRelativePathT(path);
}

xString CombinePaths(const xString& a, const xString& b)
{
    // When a ends in "/" the doubled slash is collapsed; a ".." in b is resolved against a, and an
    // escape above a's start gives an empty string.
    xString joined = a;
    joined.Append(u'/');
    joined.Append(b);
    return CollapseRelativePath(joined);
}

void SplitPath(const xString& path, xString& directory, xString& name, xString& extension)
{
    uint32_t separator = LastSeparator(path);
    uint32_t nameStart = separator == xString::NotFound ? 0 : separator + 1;
    // For "dir/file.tar.gz" this yields "dir/", "file.tar" and ".gz"; a dot before nameStart, as
    // in "a.b/c", is ignored, leaving an empty extension.
    uint32_t dot = path.FindLast(u'.');
    uint32_t nameEnd = (dot != xString::NotFound && dot >= nameStart) ? dot : path.Length();
    directory = path.Substring(0, nameStart);
    name = path.Substring(nameStart, nameEnd - nameStart);
    extension = path.Substring(nameEnd);
}

xString GetPathDirectory(const xString& path)
{
    // The directory keeps its trailing separator or colon: "a/b" gives "a/", "C:file" gives "C:";
    // with neither, the result is empty.
    for (uint32_t i = path.Length(); i > 0; --i)
        if (IsSeparatorOrColon(path[i - 1]))
            return path.Substring(0, i);
    return xString();
}

xString GetLastPathComponent(const xString& path)
{
    uint32_t end = path.Length();
    // Trailing separators are skipped first, so "a/b/" gives "b"; a path with no separator before
    // its last name gives an empty string.
    while (end > 0 && IsSeparator(path[end - 1]))
        --end;
    for (uint32_t i = end; i > 0; --i)
        if (IsSeparator(path[i - 1]))
            return path.Substring(i, end - i);
    return xString();
}

xString GetBaseFileName(const xString& path)
{
    xString directory, name, extension;
    SplitPath(path, directory, name, extension);
    return name;
}

xString GetExtension(const xString& path)
{
    // Scanning from the end, the first "." wins unless a separator or colon comes first:
    // "x.tar.gz" gives ".gz", "a.b/c" gives an empty string.
    for (uint32_t i = path.Length(); i > 0; --i) {
        char16_t unit = path[i - 1];
        if (unit == u'.')
            return path.Substring(i - 1);
        if (IsSeparatorOrColon(unit))
            break;
    }
    return xString();
}
