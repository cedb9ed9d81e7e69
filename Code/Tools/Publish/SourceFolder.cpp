#include "Tools/Publish/SourceFolder.h"

#include "Tools/Publish/OutputFile.h"

#include <system_error>

bool ListSourceFolder(const std::filesystem::path& root, AlignedVector<SourceFile>& files, xNarrowString& error)
{
    std::error_code code;
    if (!std::filesystem::is_directory(root, code)) {
        error = PathToUtf8(root) + " is not a folder";
        return false;
    }
    std::filesystem::recursive_directory_iterator it(root, code), end;
    if (code) {
        error = xNarrowString("cannot read ") + PathToUtf8(root) + ": " + code.message().c_str();
        return false;
    }
    for (; it != end; it.increment(code)) {
        if (code)
            break;
        const std::filesystem::directory_entry& entry = *it;
        if (entry.is_directory(code))
            continue;
        std::filesystem::path relative = entry.path().lexically_relative(root);
        if (!entry.is_regular_file(code)) {
            error = PathToUtf8(entry.path()) + " is neither a file nor a folder";
            return false;
        }
        SourceFile file;
        std::string name = relative.generic_u8string();
        file.Name = xNarrowString(name.data(), name.data() + name.size());
        file.Path = entry.path();
        file.Size = entry.file_size(code);
        if (code)
            break;
        files.PushBack(std::move(file));
    }
    if (code) {
        error = xNarrowString("cannot read ") + PathToUtf8(root) + ": " + code.message().c_str();
        return false;
    }
    return true;
}

bool IsSameOrInside(const std::filesystem::path& inner, const std::filesystem::path& outer)
{
    std::error_code code;
    std::filesystem::path a = std::filesystem::weakly_canonical(std::filesystem::absolute(inner, code), code);
    std::filesystem::path b = std::filesystem::weakly_canonical(std::filesystem::absolute(outer, code), code);
    auto ai = a.begin();
    for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
        if (bi->empty())
            continue;  // trailing separator
        if (ai == a.end() || *ai != *bi)
            return false;
    }
    return true;
}
