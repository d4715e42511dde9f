// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tree/byte_sink.h"
#include "util/content_hash.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace vornell {

// $XDG_STATE_HOME/vornell, or ~/.local/state/vornell when XDG_STATE_HOME is unset or not
// absolute: where the program keeps what it writes for itself. Empty when neither it nor HOME is
// known.
std::string StateFolder();

// Creates the folder (and its missing parents) readable by the user alone. Throws when it cannot
// be made, or when what is there is no folder of this user's own.
void EnsurePrivateFolder(const std::string& dir);

// Whether files can be created in and removed from the directory.
bool IsDirectoryWritable(const std::string& dir);

// The calls files are read and written with, each as the system call of the same name. Tests
// replace one to make a read, a write or a rename fail at a chosen point.
struct TFileCalls
{
    std::function<ssize_t(int fd, void* buffer, std::size_t count)> Read = ::read;
    // Writes of the new content of a file being saved.
    std::function<ssize_t(int fd, const void* buffer, std::size_t count)> Write = ::write;
    std::function<int(const char* from, const char* to)> Rename = ::rename;
    // The link that keeps a replaced file as an earlier version.
    std::function<int(const char* from, const char* to)> Link = ::link;
    std::function<bool(const std::string& dir)> DirectoryWritable = IsDirectoryWritable;
};

// One state of a file: where it lies, its size and modification time, and the hash of its bytes
// (TContentHash), taken while they were read or written. Unknown (Size < 0) for what is no
// regular file.
struct TFileIdentity
{
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t Size = -1;
    std::int64_t ModifiedNs = 0;
    std::uint64_t Hash = 0;

    bool Known() const { return Size >= 0; }
    // The same file in the same state as far as its status tells, without reading it.
    bool SameStatus(const TFileIdentity& other) const
    {
        return Device == other.Device && Inode == other.Inode && Size == other.Size
            && ModifiedNs == other.ModifiedNs;
    }
    // The same bytes, wherever they lie.
    bool SameBytes(const TFileIdentity& other) const
    {
        return Known() && Size == other.Size && Hash == other.Hash;
    }
};

// The status part of a regular file's identity; unknown for anything else.
TFileIdentity StatusIdentity(const struct stat& status);

// The identity of the file at path as it is now; none when nothing is there. Where its status is
// that of one of known, the hash is taken from it; otherwise the file is read for its hash. Throws
// the I/O error that kept it from being looked at or read.
std::optional<TFileIdentity> IdentityOnDisk(
    const std::string& path, std::span<const TFileIdentity> known, const TFileCalls& calls);

// Whether both paths name one file (the same device and inode).
bool IsSameFile(const std::string& a, const std::string& b);

// A whole file's bytes, read into memory of its own (a file mapped instead would kill the
// process when another program shortened it). A regular file that ends short of the size it had
// when it was opened is an I/O error. Throws the I/O error that prevented opening or reading.
std::string ReadFileBytes(const std::string& path, const TFileCalls& calls);
// The same, except that a read failing part-way answers the bytes read before it, with its error
// (an errno value) in readError; readError is 0 when the whole file was read.
std::string ReadFileBytesUntilError(
    const std::string& path, const TFileCalls& calls, int& readError);

// True when the file exists and has none of its write permission bits set: such a file is
// read-only for every user, root included.
bool IsWriteProtected(const std::string& path);

// Where a save keeps the file it replaces, and how that went. The kept file is named Stem (given
// the replaced file's status) + Suffix, or Stem + "-N" + Suffix where that name is taken. On the
// same file system it is the replaced file itself, linked into Folder before the new content is
// renamed over it; where no link can be made, or the save writes in place, it is a copy. Keeping
// it never fails the save: what kept it from being kept is in Error.
struct TKeepReplaced
{
    std::string Folder;
    std::function<std::string(const struct stat& replaced)> Stem;
    std::string Suffix;
    // Filled by the save.
    std::string KeptPath;
    std::string Error;
};

// Writes a file so that a failure never damages what was there, and keeps the file's identity
// (owner, group, mode, extended attributes and so ACLs, hard links). A symbolic link is followed
// to the file it names. A regular file, or a name that does not exist yet, is written to a
// temporary file beside it that is renamed over it once everything was written and synced.
// Where the rename could not keep the file's identity (several hard links, a directory that is
// not writable, an owner or attribute the temporary file cannot take, a rename failing with EBUSY
// or EXDEV) the file is written in place after a synced copy of the old content was made; a
// failure restores the old content from that copy. Anything else (a device, a pipe) is written in
// place. A write-protected target fails with "File access denied" before anything is touched.
class TSafeFileWriter : public TByteSink
{
public:
    // keep, when given, keeps the file the save replaces (nothing when there was none, or for a
    // device); it must outlive the writer.
    TSafeFileWriter(
        const std::string& path, const TFileCalls& calls, TKeepReplaced* keep = nullptr);
    // Without a Commit: discards the temporary file, or restores the old content.
    ~TSafeFileWriter();
    TSafeFileWriter(const TSafeFileWriter&) = delete;
    TSafeFileWriter& operator=(const TSafeFileWriter&) = delete;

    void Write(std::string_view bytes) override;
    void Commit();
    // The file written, once committed; unknown for a device or a pipe.
    const TFileIdentity& Identity() const { return Written; }

private:
    enum class TMode { Replace, InPlace, Device };

    void Flush();
    // Writes bytes to the file, all of them or an error.
    void Put(std::string_view bytes);
    bool OpenTemporary();
    bool TakeIdentity(const struct stat& target);
    void StartInPlace();
    void Restore() noexcept;
    // Links the file at from into keep's folder, or copies it there; false where it did neither.
    bool KeepReplaced(const std::string& from) noexcept;

    const TFileCalls& Calls;
    std::string Target;
    std::string Dir;
    bool TargetExists = false;
    TMode Mode = TMode::Replace;
    std::string TempPath;
    // The copy of the old content while the file is written in place.
    std::string BackupPath;
    int Fd = -1;
    bool Committed = false;
    std::string Pending;
    std::size_t WrittenSize = 0; // bytes of the new content written so far
    TContentHash Hash; // of the new content
    TFileIdentity Written;
    TKeepReplaced* Keep = nullptr;
    struct stat Replaced = {}; // the target before the save
};

} // namespace vornell
