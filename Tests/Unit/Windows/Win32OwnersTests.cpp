// The Win32 owners release what they hold exactly once, on every path, and hand it over on a move;
// the UTF-16 views reach Win32 without a copy. Windows build only (runs under Wine).
#include "Engine/Common/Windows/Win32Owners.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <type_traits>

namespace {

// Copying an owner would close one handle twice; these checks keep copying disabled at compile
// time.
static_assert(!std::is_copy_constructible<KernelHandle>::value && !std::is_copy_assignable<KernelHandle>::value,
              "an owner is never copied");
static_assert(std::is_nothrow_move_constructible<KernelHandle>::value, "an owner moves");
static_assert(!std::is_copy_constructible<ComStartup>::value && !std::is_copy_constructible<WindowDc>::value,
              "start-ups and borrowed objects stay where they were made");

// GetHandleInformation fails on a handle value that is no longer open, which shows whether the
// owner closed it.
bool IsOpen(HANDLE handle)
{
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) != FALSE;
}

HANDLE NewEvent()
{
    // A manual-reset, unsignalled, unnamed event; any kernel handle would do.
    return CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

// A folder under the temporary folder with Traditional Chinese in its name, removed at the end.
class OwnersFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wchar_t base[MAX_PATH];
        ASSERT_NE(GetTempPathW(MAX_PATH, base), 0u);
        // The temp path already ends with a backslash. The trailing backslash here lets file names
        // be appended to the folder in turn.
        Folder_ = FromWide(base) + u"korvane-owners-\u64c1\u6709\u8005\\";
        // The result is not checked, so a folder left from an earlier run is used as it is.
        CreateDirectoryW(Wide(Folder_), nullptr);
    }
    void TearDown() override
    {
        // The file goes first, since RemoveDirectoryW removes only empty folders.
        DeleteFileW(Wide(Folder_ + u"\u6a94\u6848.bin"));
        RemoveDirectoryW(Wide(Folder_));
    }
    xString Folder_;
};

TEST(Win32Owners, KernelHandleClosesOnceAndTreatsBothNoneValuesAsEmpty)
{
    HANDLE raw = NewEvent();
    ASSERT_NE(raw, nullptr);
    {
        KernelHandle owner(raw);
        EXPECT_TRUE(owner.IsValid());
        EXPECT_EQ(owner.Get(), raw);
    }
    EXPECT_FALSE(IsOpen(raw)) << "closed when the owner left scope";

    // CreateFileW reports failure as INVALID_HANDLE_VALUE and many other calls report it as null,
    // so both must count as holding nothing.
    for (HANDLE none : {HANDLE(nullptr), INVALID_HANDLE_VALUE}) {
        KernelHandle empty(none);
        EXPECT_FALSE(empty.IsValid());
        EXPECT_FALSE(bool(empty));
    }
}

TEST(Win32Owners, ResetNeverClosesAHandleTwice)
{
    KernelHandle owner(NewEvent());
    HANDLE first = owner.Get();
    owner.Reset();
    EXPECT_FALSE(IsOpen(first));
    EXPECT_FALSE(owner.IsValid());
    // The system may hand the same value out again; an owner that was reset must not close it.
    HANDLE second = NewEvent();
    // Resetting an already empty owner must leave the new event alone, even if the system gave it
    // the value first had.
    owner.Reset();
    { KernelHandle emptied(std::move(owner)); }
    EXPECT_TRUE(IsOpen(second));
    CloseHandle(second);
}

TEST(Win32Owners, MovesHandOverOwnershipAndCloseWhatWasReplaced)
{
    KernelHandle source(NewEvent());
    HANDLE raw = source.Get();
    KernelHandle target(std::move(source));
    EXPECT_FALSE(source.IsValid());
    EXPECT_EQ(target.Get(), raw);

    KernelHandle other(NewEvent());
    HANDLE replaced = other.Get();
    other = std::move(target);
    EXPECT_FALSE(IsOpen(replaced)) << "move assignment closes what the target held";
    EXPECT_EQ(other.Get(), raw);
    EXPECT_TRUE(IsOpen(raw));

    KernelHandle& alias = other;
    other = std::move(alias);
    EXPECT_TRUE(IsOpen(raw)) << "self-assignment keeps the handle";

    HANDLE released = other.Release();
    EXPECT_FALSE(other.IsValid());
    EXPECT_TRUE(IsOpen(released)) << "Release gives the handle up without closing it";
    CloseHandle(released);
}

TEST_F(OwnersFolder, FileHandleHoldsTheFileUntilItIsClosed)
{
    const xString path = Folder_ + u"\u6a94\u6848.bin";  // 檔案.bin
    // Share mode 0 keeps the file to this handle alone, so the next open of the same path fails
    // while it is held.
    KernelHandle exclusive(
        CreateFileW(Wide(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(exclusive.IsValid());
    KernelHandle second(
        CreateFileW(Wide(path), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_FALSE(second.IsValid()) << "INVALID_HANDLE_VALUE is empty";
    // Closing the exclusive handle lets the fresh open succeed, which shows the lock was released
    // with it.
    exclusive.Reset();
    second.Reset(CreateFileW(Wide(path), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_TRUE(second.IsValid()) << "the first handle was closed";
}

TEST_F(OwnersFolder, FindHandleListsTheFolderAndStartsEmpty)
{
    FindHandle none;
    // A find owner starts at INVALID_HANDLE_VALUE, the value FindFirstFileW returns on failure.
    EXPECT_EQ(none.Get(), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(none.IsValid());

    WIN32_FIND_DATAW data;
    // The pattern folder\* matches the folder's own entries, so "." and ".." are found even in an
    // empty folder.
    FindHandle find(FindFirstFileW(Wide(Folder_ + u"*"), &data));
    ASSERT_TRUE(find.IsValid());
    FindHandle moved(std::move(find));
    EXPECT_FALSE(find.IsValid());
    // FindNextFileW works through the moved owner, which shows the search handle went with the
    // move.
    EXPECT_NE(FindNextFileW(moved.Get(), &data), FALSE) << "\"..\" follows \".\"";

    FindHandle missing(FindFirstFileW(Wide(Folder_ + u"no such file"), &data));
    EXPECT_FALSE(missing.IsValid());
}

TEST(Win32Owners, GdiObjectsDeviceContextsAndSelectionAreGivenBack)
{
    // A null window gives the screen's device context.
    WindowDc screen(nullptr);
    ASSERT_TRUE(screen);
    MemoryDc memory(CreateCompatibleDC(screen.Get()));
    ASSERT_TRUE(memory);
    // A 4 × 4 bitmap compatible with the screen is enough to watch selection.
    GdiObject bitmap(CreateCompatibleBitmap(screen.Get(), 4, 4));
    ASSERT_TRUE(bitmap);
    HGDIOBJ before = GetCurrentObject(memory.Get(), OBJ_BITMAP);
    {
        // Selecting the bitmap remembers the previous one, and leaving the scope selects it back.
        SelectedObject selected(memory.Get(), bitmap.Get());
        EXPECT_EQ(GetCurrentObject(memory.Get(), OBJ_BITMAP), bitmap.Get());
    }
    EXPECT_EQ(GetCurrentObject(memory.Get(), OBJ_BITMAP), before) << "the previous bitmap is selected back";

    // The raw value is kept so GDI can be asked about it after the owner deleted it; GetObjectType
    // returns 0 for a handle that is no longer a GDI object.
    HGDIOBJ raw = bitmap.Get();
    EXPECT_EQ(GetObjectType(raw), DWORD(OBJ_BITMAP));
    bitmap.Reset();
    EXPECT_EQ(GetObjectType(raw), 0u) << "DeleteObject ran";
}

// An object that counts its references, to watch what ComPtr does with them.
class CountedObject final : public IUnknown
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override
    {
        // Only IUnknown is supported, and success adds a reference, as QueryInterface must.
        if (id != IID_IUnknown) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
    }
    // The methods only count and never delete, so the count can be read after every ComPtr is
    // gone.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++References; }
    ULONG STDMETHODCALLTYPE Release() override { return --References; }
    ULONG References = 1;  // the one the creator hands over
};

TEST(Win32Owners, ComPtrReleasesEachReferenceItOwnsOnce)
{
    CountedObject object;
    {
        // Built from a raw pointer, the ComPtr adopts the creator's reference, so the count stays
        // at 1.
        ComPtr<IUnknown> first(&object);
        EXPECT_EQ(object.References, 1u);
        ComPtr<IUnknown> copy(first);
        EXPECT_EQ(object.References, 2u);
        ComPtr<IUnknown> moved(std::move(copy));
        EXPECT_EQ(object.References, 2u) << "a move takes no reference";
        EXPECT_FALSE(copy);
        // As queries the interface, and QueryInterface adds one reference.
        ComPtr<IUnknown> queried = first.As<IUnknown>();
        EXPECT_EQ(object.References, 3u);
        queried.Reset();
        queried.Reset();
        EXPECT_EQ(object.References, 2u) << "a second Reset releases nothing";
        // Receive empties the slot before a call fills it.
        void** slot = moved.ReceiveVoid();
        EXPECT_EQ(object.References, 1u);
        EXPECT_EQ(*slot, nullptr);
    }
    // first releases the last reference on leaving scope, bringing the count to 0.
    EXPECT_EQ(object.References, 0u);
}

TEST(Win32Owners, LibraryStartupsSucceedAndNest)
{
    // The first start-up initialises COM on this thread.
    ComStartup com;
    EXPECT_TRUE(com.Succeeded());
    {
        ComStartup nested;  // S_FALSE: counted, and balanced by its own uninitialise
        EXPECT_TRUE(nested.Succeeded());
    }
    // OLE and GDI+ must start while COM is already running on this thread.
    OleStartup ole;
    EXPECT_TRUE(ole.Succeeded());
    GdiplusStartupOwner gdiplus;
    EXPECT_TRUE(gdiplus.Succeeded());
}

TEST(Win32Owners, WideViewsNeedNoCopyAndRoundTripChineseText)
{
    const xString text(u"\u5ba2\u6236\u7aef/\u8cc7\u6599.dat");  // 客戶端/資料.dat
    // Wide returns the xString's own buffer, the same address, so no copy is made; wchar_t is 16
    // bits on Windows.
    EXPECT_EQ(static_cast<const void*>(Wide(text)), static_cast<const void*>(text.CStr()));
    EXPECT_EQ(FromWide(Wide(text)), text);
    // The length overload takes only the first 3 units.
    EXPECT_EQ(FromWide(Wide(text), 3), xString(u"\u5ba2\u6236\u7aef"));
    EXPECT_EQ(FromWide(L""), xString());
    EXPECT_EQ(std::wcslen(Wide(xString())), 0u) << "the empty string is a zero-terminated text too";
}

}  // namespace
