// SPDX-License-Identifier: GPL-3.0-or-later
#include "test_support.h"

#include "tree/file_io.h"
#include "util/content_hash.h"
#include "util/errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>

namespace vornell::test {
namespace {

namespace fs = std::filesystem;

// Bytes that differ at every position, so that a piece hashed twice or left out shows.
std::string Varied(std::size_t size)
{
    std::string bytes(size, '\0');
    std::uint32_t state = 12345;
    for (char& c : bytes) {
        state = state * 1103515245 + 12345;
        c = static_cast<char>(state >> 24);
    }
    return bytes;
}

TEST(ContentHash, IsTheSameHoweverTheBytesAreCut)
{
    const std::string bytes = Varied(5000);
    const std::uint64_t whole = ContentHash(bytes);
    // Across the 64-byte stripes and the 1,024-byte blocks, and one byte at a time.
    for (const std::size_t piece : { 1, 7, 63, 64, 65, 1023, 1024, 1025, 4999 }) {
        SCOPED_TRACE(piece);
        TContentHash hash;
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            hash.Feed(std::string_view(bytes).substr(at, piece));
        EXPECT_EQ(hash.Value(), whole);
    }
}

TEST(ContentHash, TellsChangedBytesApart)
{
    const std::string bytes = Varied(4096);
    std::string oneBit = bytes;
    oneBit[3000] ^= 1;
    // Two blocks of 1,024 bytes swapped: the same bytes in another order.
    const std::string swapped
        = bytes.substr(1024, 1024) + bytes.substr(0, 1024) + bytes.substr(2048);
    const std::string cases[] = { bytes, oneBit, swapped, bytes + '\0', bytes.substr(1),
        std::string(), std::string(1, '\0'), std::string(64, '\0'), std::string(65, '\0') };
    std::set<std::uint64_t> values;
    for (const std::string& c : cases)
        values.insert(ContentHash(c));
    EXPECT_EQ(values.size(), std::size(cases));
}

class FileIdentity : public testing::Test
{
protected:
    void SetUp() override
    {
        Path = (Dir / "notes.qxt").string();
        WriteBytes(Path, Garden);
    }
    // The file as it is now, hashed from its bytes.
    TFileIdentity OnDisk() { return IdentityOnDisk(Path, {}, Calls).value(); }

    TTempDir Dir;
    std::string Path;
    const std::string Garden = ReadBytes(fs::path(VORNELL_FIXTURES) / "garden.qxt");
    TFileCalls Calls;
    TDoc Doc;
};

// What the reader and the writer hash on the way is the hash of the file's bytes, by rename and
// in place, with bytes after a byte 26 and for a file read ahead on a thread of its own.
TEST_F(FileIdentity, ReadingAndWritingTakeTheFilesIdentity)
{
    const std::string cases[] = { Garden, Garden + "\x1a after the end", Varied(9 << 20) };
    for (const std::string& bytes : cases) {
        WriteBytes(Path, bytes);
        const TFileIdentity read = Doc.Tree.LoadFromFile(Path, nullptr);
        Doc.Tree.ClearTree();
        const TFileIdentity disk = OnDisk();
        EXPECT_EQ(disk.Hash, ContentHash(bytes));
        EXPECT_TRUE(read.SameStatus(disk));
        EXPECT_EQ(read.Hash, disk.Hash);
    }

    Doc.Tree.LoadFromFile(Path, nullptr);
    for (const bool inPlace : { false, true }) {
        SCOPED_TRACE(inPlace);
        if (inPlace)
            fs::create_hard_link(Path, Dir / "other name.qxt");
        const TFileIdentity written = Doc.Tree.SaveToFile(Path, Doc.Nodes.GetFirstNode());
        const TFileIdentity disk = OnDisk();
        EXPECT_TRUE(written.SameStatus(disk));
        EXPECT_EQ(written.Hash, disk.Hash);
        EXPECT_EQ(written.Size, static_cast<std::int64_t>(ReadBytes(Path).size()));
    }
}

TEST_F(FileIdentity, OnDiskTellsTouchedRewrittenAndRemovedFilesApart)
{
    const TFileIdentity read = Doc.Tree.LoadFromFile(Path, nullptr);
    // The status alone says it is the same: the hash is taken over, the file is not read.
    Calls.Read = [](int, void*, std::size_t) -> ssize_t {
        errno = EIO;
        return -1;
    };
    const TFileIdentity known[] = { TFileIdentity(), read };
    EXPECT_EQ(IdentityOnDisk(Path, known, Calls)->Hash, read.Hash);
    EXPECT_THROW(IdentityOnDisk(Path, {}, Calls), EVornellError);
    Calls = TFileCalls();

    // A touch, and the same bytes written anew by another program: the same bytes.
    const timespec times[] = { { 0, UTIME_NOW }, { 1000000000, 5 } };
    ASSERT_EQ(utimensat(AT_FDCWD, Path.c_str(), times, 0), 0);
    TFileIdentity touched = OnDisk();
    EXPECT_FALSE(touched.SameStatus(read));
    EXPECT_TRUE(touched.SameBytes(read));
    fs::remove(Path);
    WriteBytes(Path, Garden);
    EXPECT_TRUE(OnDisk().SameBytes(read));

    // Other bytes of the same size.
    std::string other = Garden;
    other[40] = 'X';
    WriteBytes(Path, other);
    EXPECT_FALSE(OnDisk().SameBytes(read));

    fs::rename(Path, Dir / "renamed.qxt");
    EXPECT_EQ(IdentityOnDisk(Path, known, Calls), std::nullopt);
    EXPECT_EQ(IdentityOnDisk((Dir / "renamed.qxt/x").string(), known, Calls), std::nullopt);
}

} // namespace
} // namespace vornell::test
