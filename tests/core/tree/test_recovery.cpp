// SPDX-License-Identifier: GPL-3.0-or-later
#include "test_support.h"
#include "tree/byte_sink.h"
#include "tree/recovery.h"
#include "util/errors.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vornell::test {
namespace {

namespace fs = std::filesystem;

// A process that is not this one and still runs the same program, for "another Vornell".
class TSibling
{
public:
    TSibling()
    {
        // Without an exec the child goes on running the same executable, which is what makes it
        // count as the same program.
        Pid = fork();
        if (Pid == 0) {
            pause();
            // Leaves without running the exit handlers and static destructors the child inherited
            // from the test program.
            _exit(0);
        }
    }
    ~TSibling() { Stop(); }
    void Stop()
    {
        // Skips a failed fork as well as a second call. kill() with -1 would signal every process
        // the user may signal, and with 0 the whole process group.
        if (Pid > 0) {
            kill(Pid, SIGKILL);
            // Until it is waited for, a killed child stays in /proc as a zombie and keeps its id.
            waitpid(Pid, nullptr, 0);
            Pid = 0;
        }
    }
    TProcessIdentity Identity() const
    {
        // The start time is what a record holds; read it as the program does.
        TProcessIdentity identity { Pid, 0 };
        const std::string stat = ReadBytes("/proc/" + std::to_string(Pid) + "/stat");
        // The second field is the program name in parentheses and may itself hold blanks or a ")",
        // so the search is for the last one. Two characters on, the third field begins.
        std::string rest = stat.substr(stat.rfind(')') + 2);
        // Nineteen fields on from the third is the 22nd, the start time in clock ticks since boot.
        for (int field = 0; field < 19; ++field)
            rest = rest.substr(rest.find(' ') + 1);
        identity.StartTime = std::stoull(rest.substr(0, rest.find(' ')));
        return identity;
    }
    pid_t Pid = 0;
};

// Only the path and the process differ between the tests' records; the time and the encoding are
// fixed.
TRecoveryRecord Record(const std::string& path, TProcessIdentity process)
{
    TRecoveryRecord record;
    record.Path = path;
    record.Time = 1'800'000'000;
    record.Encoding = TTextEncoding::Windows1252;
    record.Process = process;
    return record;
}

// A process id above the kernel's largest: no process has it.
const TProcessIdentity kGone { 99'999'999, 12345 };

TEST(RecoveryRecord, RoundTripsAnyPath)
{
    // The second path has a backslash before an "x", line ends, control characters and a byte that
    // is not UTF-8. The backslash needs escaping too, or the "\x" in the path would read back as
    // an escape.
    for (const std::string& path :
        std::vector<std::string> { "", "/home/u/notes.qxt", "/a b/\\x\n\r\t\x01\x7f\xe9.qxt" }) {
        SCOPED_TRACE(path);
        const TRecoveryRecord record = Record(path, { 4242, 987654321 });
        const std::string text = FormatRecord(record);
        // Six line ends for either path: the LF inside the second one must not reach the file as
        // it is, or it would split the record.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
        const std::optional<TRecoveryRecord> back = ParseRecord(text);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->Path, path);
        EXPECT_EQ(back->Time, record.Time);
        EXPECT_EQ(back->Encoding, TTextEncoding::Windows1252);
        EXPECT_EQ(back->Process, record.Process);
    }
}

TEST(RecoveryRecord, RejectsWhatIsNotAWholeRecord)
{
    // The broken records are made from this one by small changes, so each has a single thing
    // wrong. The position for the bad escape is also looked up here, which works because the two
    // records are the same up to the path. An empty path is valid, for a document without a name,
    // but a relative one is not.
    const std::string good = FormatRecord(Record("/n.qxt", { 1, 2 }));
    const struct
    {
        const char* Name;
        std::string Text;
    } cases[] = {
        { "empty", "" },
        { "cut off", good.substr(0, good.size() - 3) },
        { "no last line end", good.substr(0, good.size() - 1) },
        { "other header", "vornell recovery 2" + good.substr(good.find('\n')) },
        { "relative path", FormatRecord(Record("n.qxt", { 1, 2 })) },
        { "bad escape", FormatRecord(Record("/n", { 1, 2 })).replace(good.find("/n"), 2, "/\\q") },
        { "time not a number", std::string(good).replace(good.find("time ") + 5, 1, "x") },
        { "unknown encoding", std::string(good).replace(good.find("windows-1252"), 12, "latin1") },
        { "extra line", good + "more 1\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A missing last LF is enough to refuse a record, so one that was cut off while being
        // written is not taken for a whole one.
        EXPECT_FALSE(ParseRecord(c.Text));
    }
}

TEST(RecoveryStem, IsStableAndTellsPathsApart)
{
    // A document without a path has a fixed stem of its own.
    EXPECT_EQ(RecoveryStem(""), "unnamed");
    // The stem has to depend on the path's characters alone, since a later run of the program
    // finds the files by computing it again.
    EXPECT_EQ(RecoveryStem("/a/notes.qxt"), RecoveryStem(std::string("/a/notes.qxt")));
    // The whole path counts, not just the file name.
    EXPECT_NE(RecoveryStem("/a/notes.qxt"), RecoveryStem("/b/notes.qxt"));
    EXPECT_EQ(RecoveryStem("/a/notes.qxt").size(), 16u);
}

TEST(RecoveryProcess, ARunningVornellIsTheSameProcessStartedAtTheSameTime)
{
    EXPECT_TRUE(IsRunningVornell(ThisProcess()));
    EXPECT_FALSE(IsRunningVornell(kGone));
    TSibling sibling;
    // Taken while the sibling runs, because Identity() reads its entry in /proc, which is gone
    // after Stop().
    TProcessIdentity other = sibling.Identity();
    EXPECT_TRUE(IsRunningVornell(other));
    // A reused id: the process that has it now started at another time.
    EXPECT_FALSE(IsRunningVornell({ other.Pid, other.StartTime + 1 }));
    sibling.Stop();
    EXPECT_FALSE(IsRunningVornell(other));
}

TEST(RecoveryDirectory, FollowsXdgStateHome)
{
    const TScopedEnvironment absolute("XDG_STATE_HOME", "/state");
    EXPECT_EQ(RecoveryDirectory(), "/state/vornell/recovery");
    // A relative value is ignored, as the base directory rules say.
    const TScopedEnvironment relative("XDG_STATE_HOME", "state");
    // HOME has to be set for this test: getenv() gives null otherwise, and a std::string can't be
    // made from that.
    EXPECT_EQ(
        RecoveryDirectory(), std::string(std::getenv("HOME")) + "/.local/state/vornell/recovery");
}

class RecoveryFolderTest : public testing::Test
{
protected:
    // None of these folders exists at first, so EnsureRecoveryDirectory() has to make the ones
    // above as well.
    std::string Dir() const { return (Temp / "state/vornell/recovery").string(); }
    std::string File(const std::string& stem, const char* suffix) const
    {
        return Dir() + "/" + stem + suffix;
    }
    // The files are named after `path` and not after record.Path, so a test can file a record
    // under a stem that is not its own. An empty copy leaves the copy file out.
    void Put(const std::string& path, const TRecoveryRecord& record, const std::string& copy)
    {
        EnsureRecoveryDirectory(Dir());
        const std::string stem = RecoveryStem(path);
        WriteBytes(File(stem, kRecoveryRecordSuffix), FormatRecord(record));
        if (!copy.empty())
            WriteBytes(File(stem, kRecoveryCopySuffix), copy);
    }
    TTempDir Temp;
};

TEST_F(RecoveryFolderTest, TheFolderIsTheUsersAlone)
{
    EnsureRecoveryDirectory(Dir());
    // The folder above is checked too, as it is made by the same call.
    for (const fs::path& dir : { fs::path(Dir()), fs::path(Dir()).parent_path() }) {
        struct stat st;
        ASSERT_EQ(stat(dir.c_str(), &st), 0);
        // The mask takes off the file type bits and leaves the permissions.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << dir;
    }
    // A folder that is already there with wider permissions must be narrowed again, not just
    // accepted.
    chmod(Dir().c_str(), 0755);
    EnsureRecoveryDirectory(Dir());
    struct stat st;
    stat(Dir().c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A file where the folder should be is no folder to write into.
    const std::string notAFolder = (Temp / "file").string();
    WriteBytes(notAFolder, "x");
    EXPECT_THROW(EnsureRecoveryDirectory(notAFolder), EVornellError);
}

TEST_F(RecoveryFolderTest, FindsOnlyACopyLeftByAProgramThatIsGone)
{
    // A small tree file with one node; its title is what the lookup should give as RootTitle.
    const std::string copy = "<qx-Vornell version 0.9>\r\n<node>\r\nTop title\r\n0\r\n";
    // Has to live through the whole loop, as one row depends on its process still running.
    TSibling sibling;
    const struct
    {
        const char* Name;
        // The path asked for, which also gives the stem. The path in Record can differ: stems of
        // 16 characters can't tell all paths apart, so the one in the record decides whether the
        // copy belongs to the document.
        std::string Path;
        TRecoveryRecord Record;
        std::string Copy;
        TRecoveryLookup Expected;
    } cases[] = {
        { "gone", "/d/a.qxt", Record("/d/a.qxt", kGone), copy, TRecoveryLookup::Found },
        { "unnamed", "", Record("", kGone), copy, TRecoveryLookup::Found },
        { "this process", "/d/a.qxt", Record("/d/a.qxt", ThisProcess()), copy,
            TRecoveryLookup::None },
        { "another running Vornell", "/d/a.qxt", Record("/d/a.qxt", sibling.Identity()), copy,
            TRecoveryLookup::None },
        { "the record names another path", "/d/a.qxt", Record("/d/b.qxt", kGone), copy,
            TRecoveryLookup::None },
        { "a record without its copy", "/d/a.qxt", Record("/d/a.qxt", kGone), "",
            TRecoveryLookup::Damaged },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Several rows use the same stem, so files left from the row before could change the
        // result.
        fs::remove_all(Dir());
        Put(c.Path, c.Record, c.Copy);
        TRecoveryCopy found;
        EXPECT_EQ(FindRecoveryCopy(Dir(), c.Path, found), c.Expected);
        if (c.Expected == TRecoveryLookup::Found) {
            EXPECT_EQ(found.CopyPath, File(RecoveryStem(c.Path), kRecoveryCopySuffix));
            EXPECT_EQ(found.Record.Path, c.Path);
            EXPECT_EQ(found.RootTitle, "Top title");
        }
    }
    fs::remove_all(Dir());
    TRecoveryCopy found;
    // A missing folder just means that there is no copy.
    EXPECT_EQ(FindRecoveryCopy(Dir(), "/d/a.qxt", found), TRecoveryLookup::None);
    EnsureRecoveryDirectory(Dir());
    WriteBytes(File(RecoveryStem("/d/a.qxt"), kRecoveryRecordSuffix), "garbage");
    // An unreadable record is reported and not passed over as no copy. The stem is filled in even
    // so, and SetRecoveryCopyAside() needs it to move the files away.
    EXPECT_EQ(FindRecoveryCopy(Dir(), "/d/a.qxt", found), TRecoveryLookup::Damaged);
    EXPECT_EQ(found.Stem, RecoveryStem("/d/a.qxt"));
}

TEST_F(RecoveryFolderTest, ADamagedCopyIsSetAsideNeverOverAnother)
{
    Put("/d/a.qxt", Record("/d/a.qxt", kGone), "first");
    const std::string stem = RecoveryStem("/d/a.qxt");
    EXPECT_EQ(SetRecoveryCopyAside(Dir(), stem), File(stem, ".qxt.damaged"));
    Put("/d/a.qxt", Record("/d/a.qxt", kGone), "second");
    // The first name is taken by now, so a number goes in before the ending and the earlier file
    // keeps its contents.
    EXPECT_EQ(SetRecoveryCopyAside(Dir(), stem), File(stem, ".qxt.1.damaged"));
    EXPECT_EQ(ReadBytes(File(stem, ".qxt.damaged")), "first");
    EXPECT_EQ(ReadBytes(File(stem, ".qxt.1.damaged")), "second");
    // The record moves with its copy. Neither is listed as a stem afterwards, so a copy set aside
    // is not found again.
    EXPECT_TRUE(fs::exists(File(stem, ".info.damaged")));
    EXPECT_TRUE(ListRecoveryStems(Dir()).empty());
}

TEST_F(RecoveryFolderTest, TheWriterWritesRemovesAndLeavesAnotherVornellsCopyAlone)
{
    std::vector<std::string> errors;
    // The callback may run on the writer's own thread.
    std::mutex errorsMutex;
    const std::string mine = RecoveryStem("/d/mine.qxt");
    const std::string theirs = RecoveryStem("/d/theirs.qxt");
    TSibling sibling;
    {
        TRecoveryWriter writer([&](const std::string& error) {
            std::lock_guard lock(errorsMutex);
            errors.push_back(error);
        });
        writer.Write(Dir(), mine, "old", "record 1", false);
        // Queued right behind the first write without waiting; whatever becomes of that one, this
        // copy is the one that has to remain.
        writer.Write(Dir(), mine, "copy", FormatRecord(Record("/d/mine.qxt", ThisProcess())), true);
        // Writing goes on in the background, so the files may be looked at only after this.
        writer.Wait();
        EXPECT_EQ(ReadBytes(File(mine, kRecoveryCopySuffix)), "copy");
        EXPECT_EQ(ListRecoveryStems(Dir()), std::vector<std::string> { mine });

        // Puts the other program's files in place directly, as the writer under test would not
        // write them in its name.
        Put("/d/theirs.qxt", Record("/d/theirs.qxt", sibling.Identity()), "their copy");
        writer.Write(Dir(), theirs, "mine now", "record", false);
        writer.Wait();
        // Removing checks the owner as well: the sibling still runs, so its copy stays, while this
        // process's own files go.
        writer.Remove(Dir(), theirs);
        writer.Remove(Dir(), mine);
        writer.Wait();
        EXPECT_FALSE(fs::exists(File(mine, kRecoveryCopySuffix)));
        EXPECT_FALSE(fs::exists(File(mine, kRecoveryRecordSuffix)));
        EXPECT_EQ(ReadBytes(File(theirs, kRecoveryCopySuffix)), "their copy");

        // Once that program is gone, a copy never offered back is kept beside the new one...
        const pid_t pid = sibling.Pid;
        sibling.Stop();
        // The last argument says whether the copy in place may be replaced. It is false here, so
        // the sibling's copy moves to the stem with its process id added before the new one is
        // written.
        writer.Write(Dir(), theirs, "mine now", "record", false);
        writer.Wait();
        EXPECT_EQ(
            ReadBytes(File(theirs + "." + std::to_string(pid), kRecoveryCopySuffix)), "their copy");
        EXPECT_EQ(ReadBytes(File(theirs, kRecoveryCopySuffix)), "mine now");
        // ... and one that was recovered from is replaced.
        Put("/d/theirs.qxt", Record("/d/theirs.qxt", kGone), "recovered from");
        // There is no Wait() after this one: the end of the block destroys the writer, which has
        // to finish the queued write first.
        writer.Write(Dir(), theirs, "taken over", "record", true);
    }
    EXPECT_EQ(ReadBytes(File(theirs, kRecoveryCopySuffix)), "taken over");
    // The two stems are the one taken over and the one with the sibling's id; the files of `mine`
    // were removed.
    EXPECT_EQ(ListRecoveryStems(Dir()).size(), 2u);
    // The refused write is the one error. Leaving the other program's copy alone in Remove() is
    // not reported. The writer is gone by now, so the list is read without the lock.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "another running Vornell keeps a recovery copy of this document");
}

TEST(RecoveryWriterErrors, AFolderThatCannotBeMadeIsReportedNotThrown)
{
    std::string error;
    std::mutex errorMutex;
    {
        TRecoveryWriter writer([&](const std::string& text) {
            std::lock_guard lock(errorMutex);
            error = text;
        });
        // No folder can be made in /proc, not even by root, so this fails for whichever user runs
        // the tests.
        writer.Write("/proc/vornell-recovery", "unnamed", "copy", "record", false);
    }
    // The writer's end at the closing brace has waited for the write, so the error is there if
    // there was one.
    EXPECT_FALSE(error.empty());
}

// The copy holds what a save would write: the tree file's bytes with the editor's text in place
// of its node's stored article.
TEST(RecoveryBytes, AreTheBytesASaveWouldWrite)
{
    TTempDir temp;
    TDoc doc;
    const std::string garden = (temp / "garden.qxt").string();
    // Works on a copy in the temporary folder and leaves the fixture as it is.
    WriteBytes(garden, ReadBytes(fs::path(VORNELL_FIXTURES) / "garden.qxt"));
    doc.Tree.LoadFromFile(garden, nullptr);
    TTreeNode* roses = doc.Nodes.GetFirstNode()->getFirstChild();
    const std::string pending = "Red\r\nand <end node> 5P9i0s8y19Z\r\n";
    // The first text has "<end node>" inside a line and the second is nothing but blanks. Both
    // must come out exactly as they would from a save.
    for (const std::string& text : { pending, std::string(" \r\n") }) {
        SCOPED_TRACE(text);
        TStringSink sink;
        doc.Tree.WriteTreeFile(sink, doc.Nodes.GetFirstNode(), { roses, text });
        // A second document, loaded from the same file, takes the text as its stored article and
        // is saved the ordinary way. That file is what the sink has to equal.
        TDoc saved;
        saved.Tree.LoadFromFile(garden, nullptr);
        TTreeNode* savedRoses = saved.Nodes.GetFirstNode()->getFirstChild();
        saved.Tree.StoreArticleText(savedRoses, text);
        const std::string out = (temp / "out.qxt").string();
        saved.Tree.SaveToFile(out, saved.Nodes.GetFirstNode());
        EXPECT_EQ(sink.Bytes, ReadBytes(out));
    }
    // The document itself is not touched.
    EXPECT_EQ(doc.Tree.GetArticleText(roses), "");
}

// Written in parts, one node at a time, the bytes are those written at once, also with a
// second top-level node (which follows the root one level down).
TEST(RecoveryBytes, InPartsAreTheBytesWrittenAtOnce)
{
    TTempDir temp;
    TDoc doc;
    const std::string garden = (temp / "garden.qxt").string();
    WriteBytes(garden, ReadBytes(fs::path(VORNELL_FIXTURES) / "garden.qxt"));
    doc.Tree.LoadFromFile(garden, nullptr);
    doc.Tree.AddChildNode(
        doc.Tree.AddChildNode(nullptr, "Second", TTitleEdit::None), "Below", TTitleEdit::None);
    const TTreeNode* root = doc.Nodes.GetFirstNode();
    const TPendingArticle pending { root->getFirstChild(), "Red\r\n" };
    TStringSink whole;
    doc.Tree.WriteTreeFile(whole, root, pending);
    TStringSink parts;
    int count = 0;
    // Each call returns the node to go on with, and null after the last. A budget of 1 ends the
    // part after a single node, so the number of calls is the number of nodes.
    for (const TTreeNode* next = root; next; ++count)
        next = doc.Tree.WriteTreeFilePart(parts, root, next, pending, 1);
    EXPECT_EQ(count, 6);
    EXPECT_EQ(parts.Bytes, whole.Bytes);
    // The number after the title is the level. A second top-level node is written with 1, as if it
    // were below the root, and its child with 2.
    EXPECT_NE(whole.Bytes.find("Second\r\n1\r\n"), std::string::npos);
    EXPECT_NE(whole.Bytes.find("Below\r\n2\r\n"), std::string::npos);
}

// The same for a deep subtree whose levels have next siblings here and there: the order of a
// whole write, which keeps the siblings passed on the way down, is that of parts that each
// start afresh.
TEST(RecoveryBytes, DeepSubtreesInPartsAreTheBytesWrittenAtOnce)
{
    TDoc doc;
    TTreeNode* root = doc.Tree.AddChildNode(nullptr, "Root", TTitleEdit::None);
    TTreeNode* parent = root;
    for (int level = 1; level <= 40; ++level) {
        TTreeNode* child
            = doc.Tree.AddChildNode(parent, "Level " + std::to_string(level), TTitleEdit::None);
        // True at levels 9, 18, 27 and 36. The extra node is added after the child, so it follows
        // the whole subtree that grows below that child from here on.
        if (level % 9 == 0)
            doc.Tree.AddChildNode(parent, "After " + std::to_string(level), TTitleEdit::None);
        parent = child;
    }
    for (int leaf = 0; leaf < 3; ++leaf)
        doc.Tree.AddChildNode(parent, "Leaf " + std::to_string(leaf), TTitleEdit::None);
    doc.Tree.AddChildNode(
        doc.Tree.AddChildNode(nullptr, "Second", TTitleEdit::None), "Below", TTitleEdit::None);
    TStringSink whole;
    doc.Tree.WriteTreeFile(whole, root, {});
    // The smaller budget breaks off after every node, the larger one lets a part run over several,
    // so parts begin at different places in the tree.
    for (const std::size_t budget : { std::size_t(1), std::size_t(500) }) {
        TStringSink parts;
        for (const TTreeNode* next = root; next;)
            next = doc.Tree.WriteTreeFilePart(parts, root, next, {}, budget);
        EXPECT_EQ(parts.Bytes, whole.Bytes) << "budget " << budget;
    }
    // Document order: every level, each "After" node right after the subtree before it.
    std::string titles;
    // GetNext() goes through the tree in document order and past the root's subtree, so "Second"
    // and "Below" are included.
    for (const TTreeNode* n = root; n; n = n->GetNext())
        titles += n->Text() + "|";
    std::string written;
    for (std::size_t at = whole.Bytes.find("<node>\r\n"); at != std::string::npos;
         at = whole.Bytes.find("<node>\r\n", at + 1)) {
        // The marker and its CR LF are 8 bytes, and the title runs from there to the next CR. No
        // title or article in this tree holds the marker, so each hit is the start of a node.
        const std::size_t start = at + 8;
        written += whole.Bytes.substr(start, whole.Bytes.find('\r', start) - start) + "|";
    }
    EXPECT_EQ(written, titles);
}

} // namespace
} // namespace vornell::test
