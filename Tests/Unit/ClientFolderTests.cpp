// The client folder and its lock: the first launcher gets "Publish/", later ones the numbered
// folders, a freed folder is taken again, and a folder that cannot be locked gives none.
#include "Launcher/LauncherShared/Module/ClientFolder/ClientFolder.h"
#include "Support/TestFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using fixture::X;

namespace {

TEST(ClientFolder, LaunchersShareALauncherFolderThroughTheLock)
{
    fixture::TempFolder launcher("lock");
    FolderLock first, second, third;
    EXPECT_EQ(LockFirstFreeClientFolder(launcher.Path(), first), launcher / "Publish/");
    EXPECT_EQ(LockFirstFreeClientFolder(launcher.Path(), second), launcher / "Publish0/");
    EXPECT_EQ(LockFirstFreeClientFolder(launcher.Path(), third), launcher / "Publish1/");
    EXPECT_TRUE(fixture::Exists(launcher / "Publish/PackageLock.ins"));

    // After the first launcher ends, the next one gets "Publish/" again.
    first.Close();
    FolderLock fourth;
    EXPECT_EQ(LockFirstFreeClientFolder(launcher.Path(), fourth), launcher / "Publish/");
}

// A link planted at a lock file's name is neither followed nor written: the file it points to
// keeps its bytes, and the lock still works.
TEST(ClientFolder, ALinkAtTheLockFileLeavesItsTargetAlone)
{
    fixture::TempFolder launcher("locklink");
    const xString precious = launcher / "elsewhere/precious.txt";
    for (bool hard : {false, true}) {
        SCOPED_TRACE(hard ? "hard link" : "symbolic link");
        ASSERT_TRUE(fixture::WriteText(precious, "the player's own file"));
        ASSERT_TRUE(fixture::CreateFolders(launcher / "Publish"));
        fixture::RemoveTree(launcher / "Publish/PackageLock.ins");
        if (!fixture::PlantLink(precious, launcher / "Publish/PackageLock.ins", hard))
            GTEST_SKIP() << "links cannot be made here";
        FolderLock lock, second;
        EXPECT_EQ(LockFirstFreeClientFolder(launcher.Path(), lock), launcher / "Publish/");
        EXPECT_FALSE(second.TryLock(launcher / "Publish/"));
        EXPECT_EQ(fixture::ReadText(precious), "the player's own file");
        EXPECT_FALSE(fixture::IsLink(launcher / "Publish/PackageLock.ins"));
    }
}

TEST(ClientFolder, NoLockableFolderGivesNone)
{
    fixture::TempFolder launcher("nolock");
    // A file where the launcher folder should be: no client folder can be created under it.
    fixture::WriteText(launcher / "file", "x");
    FolderLock lock;
    EXPECT_TRUE(LockFirstFreeClientFolder(launcher / "file/", lock).IsEmpty());
    EXPECT_FALSE(lock.IsHeld());
}

TEST(ClientFolder, TheSearchIsBounded)
{
    fixture::TempFolder launcher("bound");
    // Other launchers hold Publish/ and Publish0/ .. Publish99/.
    std::vector<std::unique_ptr<FolderLock>> held;
    held.emplace_back(new FolderLock);
    ASSERT_TRUE(held.back()->TryLock(launcher / "Publish/"));
    for (uint32_t i = 0; i < kNumberedClientFolders; ++i) {
        held.emplace_back(new FolderLock);
        ASSERT_TRUE(held.back()->TryLock(launcher / ("Publish" + std::to_string(i) + "/").c_str())) << i;
    }
    FolderLock extra;
    EXPECT_TRUE(LockFirstFreeClientFolder(launcher.Path(), extra).IsEmpty());
    EXPECT_FALSE(fixture::Exists(launcher / "Publish100/PackageLock.ins"));
    // One more free folder inside the bound is found.
    held[50].reset();
    EXPECT_EQ(LockFirstFreeClientFolder(launcher.Path(), extra), launcher / "Publish49/");
}

TEST(ClientFolder, ProcessFolderIsLockedOnceAndCached)
{
    fixture::TempFolder launcher("cached");
    SetPackageLauncherFolder(launcher.Path());
    const xString& folder = GetPublishFolder();
    EXPECT_EQ(folder, launcher / "Publish/");
    // The process holds the lock: another holder is refused.
    FolderLock other;
    EXPECT_FALSE(other.TryLock(folder));
    // A second call opens nothing new and returns the same folder.
    EXPECT_EQ(&GetPublishFolder(), &folder);
    ClosePublishLock();
    EXPECT_TRUE(other.TryLock(folder));
    EXPECT_EQ(GetPublishFolder(), launcher / "Publish/");
}

// Moving to another client folder must never leave the one in use unlocked: the new lock is taken
// first, and a refused move keeps the old lock and folder.
TEST(ClientFolder, AMoveTakesTheNewLockBeforeReleasingTheOld)
{
    fixture::TempFolder launcher("relock");
    const xString a = launcher / "A/";
    const xString b = launcher / "B/";
    ASSERT_TRUE(TryLockPublishFolder(a));
    FolderLock other;
    ASSERT_TRUE(other.TryLock(b));

    EXPECT_FALSE(TryLockPublishFolder(b));
    EXPECT_EQ(GetPublishFolder(), a);
    FolderLock intruder;
    EXPECT_FALSE(intruder.TryLock(a)) << "the folder in use lost its lock";
    EXPECT_TRUE(TryLockPublishFolder(a)) << "the folder held now";

    other.Close();
    EXPECT_TRUE(TryLockPublishFolder(b));
    EXPECT_EQ(GetPublishFolder(), b);
    EXPECT_TRUE(intruder.TryLock(a));
    ClosePublishLock();
}

}  // namespace
