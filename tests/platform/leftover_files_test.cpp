#include "LeftoverFiles.h"

#include "LockHolder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void Write(const fs::path &path, const char *text) { std::ofstream(path, std::ios::binary) << text; }

struct LeftoverFolder {
    QTemporaryDir dir;
    fs::path At(const char *name) const { return fs::path(QFile::encodeName(dir.path()).toStdString()) / name; }
};

// A leftover goes, with the files of its writer, only when its lock can be taken; its writer's name,
// process number or age never decide.
TEST(LeftoverFiles, ALeftoverGoesOnlyWhenItsLockCanBeTaken)
{
    LeftoverFolder f;
    const fs::path held = f.At(".held.tmp1-0"), heldMember = f.At(".held.tmp1-0.AbC123");
    const fs::path dead = f.At(".dead.tmp1-0"), deadMember = f.At(".dead.tmp1-0.AbC123");
    tarv::test::LockHolder writer, killed;
    ASSERT_TRUE(writer.Hold(QString::fromStdString(held.string())));
    ASSERT_TRUE(killed.Hold(QString::fromStdString(dead.string())));
    Write(heldMember, "part");
    Write(deadMember, "part");
    killed.Kill();

    EXPECT_FALSE(rt::RemoveLeftover(held, {heldMember}));
    EXPECT_TRUE(fs::exists(held));
    EXPECT_TRUE(fs::exists(heldMember));
    EXPECT_TRUE(rt::RemoveLeftover(dead, {deadMember}));
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_FALSE(fs::exists(deadMember));

    // Once its writer lets go, the held one goes too.
    writer.Kill();
    EXPECT_TRUE(rt::RemoveLeftover(held, {heldMember}));
    EXPECT_FALSE(fs::exists(held));
    EXPECT_FALSE(fs::exists(heldMember));
}

TEST(LeftoverFiles, AWriterInThisProcessKeepsItsFileAndItsName)
{
    LeftoverFolder f;
    const fs::path work = f.At(".book.tmp7-0");
    rt::LockedFile file = rt::LockedFile::Create(work, 0600);
    ASSERT_TRUE(file);
    EXPECT_FALSE(rt::RemoveLeftover(work));
    EXPECT_TRUE(fs::exists(work));
    // The name is taken while the file is there.
    EXPECT_FALSE(rt::LockedFile::Create(work, 0600));
    EXPECT_EQ(errno, EEXIST);
    file.Close();
    EXPECT_TRUE(rt::RemoveLeftover(work));
    EXPECT_FALSE(fs::exists(work));
}

TEST(LeftoverFiles, MembersWithoutTheirFileGoAndWhatIsNoFileStays)
{
    LeftoverFolder f;
    // A writer removed its own file last; what it left of the rest goes under a lock on the name.
    const fs::path gone = f.At(".gone.tmp3-0"), member = f.At(".gone.tmp3-0.out");
    Write(member, "part");
    EXPECT_TRUE(rt::RemoveLeftover(gone, {member}));
    EXPECT_FALSE(fs::exists(member));
    EXPECT_FALSE(fs::exists(gone));
    // Nothing there is nothing left.
    EXPECT_TRUE(rt::RemoveLeftover(gone));

    // A folder or a link by a leftover's name is left as it is, and so is what the link leads to.
    const fs::path folder = f.At(".folder.tmp3-0"), link = f.At(".link.tmp3-0"), target = f.At("kept");
    fs::create_directory(folder);
    Write(target, "kept");
    fs::create_symlink(target, link);
    EXPECT_FALSE(rt::RemoveLeftover(folder));
    EXPECT_FALSE(rt::RemoveLeftover(link));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::exists(target));
}

} // namespace
