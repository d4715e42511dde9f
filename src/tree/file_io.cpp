// SPDX-License-Identifier: GPL-3.0-or-later
#include "tree/file_io.h"

#include "util/errors.h"
#include "util/file_names.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <system_error>
#include <thread>

namespace vornell {

namespace {

constexpr std::size_t kFlushSize = 1 << 20;

// Reading the umask means setting it; done once before main, while no other thread can create a
// file in between.
const mode_t kStartupUmask = [] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}();

// The file a chain of symbolic links ends at; the path itself when it is no link. A dangling
// link gives the name it points to, so that saving creates that file.
std::string FollowLinks(const std::string& path)
{
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        char buffer[PATH_MAX];
        const ssize_t length = readlink(current.c_str(), buffer, sizeof buffer - 1);
        if (length < 0)
            return current;
        std::string next(buffer, static_cast<std::size_t>(length));
        if (next.empty() || next[0] != '/') {
            const std::string dir = ExtractFileDir(current);
            next = (dir.empty() ? std::string(".") : dir) + "/" + next;
        }
        current = next;
    }
    ThrowIoError(ELOOP);
}

void CloseQuietly(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Creates a new file of mode 0600 in dir named after name, or with a short name when that
// would be too long; answers its descriptor, or -1 with errno set.
int CreateUnique(const std::string& dir, const std::string& name, const char* kind, bool hidden,
    std::string& path)
{
    const std::string start = dir + (hidden ? "/." : "/");
    path = start + name + "." + kind + "-XXXXXX";
    int fd = mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0 && errno == ENAMETOOLONG) {
        path = start + kind + "-XXXXXX";
        fd = mkostemp(path.data(), O_CLOEXEC);
    }
    if (fd < 0) {
        const int error = errno;
        path.clear();
        errno = error;
    }
    return fd;
}

// Copies what is left of from to to, with the plain system calls: this keeps the old content
// safe and must not depend on what a test makes fail.
void CopyContent(int from, int to)
{
    std::string buffer(1 << 16, '\0');
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            ThrowIoError(errno);
        if (got == 0)
            return;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put
                = ::write(to, buffer.data() + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                ThrowIoError(errno);
            done += put;
        }
    }
}

// Gives fd every extended attribute of the file at path, ACLs included
// (system.posix_acl_access is one). False when one could not be read or set.
bool CopyExtendedAttributes(const std::string& path, int fd)
{
    ssize_t size = listxattr(path.c_str(), nullptr, 0);
    if (size < 0)
        return errno == ENOTSUP;
    std::string names(static_cast<std::size_t>(size), '\0');
    size = listxattr(path.c_str(), names.data(), names.size());
    if (size < 0)
        return false;
    names.resize(static_cast<std::size_t>(size));
    for (std::size_t pos = 0; pos < names.size();) {
        const char* name = names.c_str() + pos;
        pos += std::strlen(name) + 1;
        ssize_t length = getxattr(path.c_str(), name, nullptr, 0);
        if (length < 0 && errno == ENODATA)
            continue;
        if (length < 0)
            return false;
        std::string value(static_cast<std::size_t>(length), '\0');
        length = getxattr(path.c_str(), name, value.data(), value.size());
        if (length < 0
            || fsetxattr(fd, name, value.data(), static_cast<std::size_t>(length), 0) != 0)
            return false;
    }
    return true;
}

// Where the copy of a file written in place goes when its own directory takes no new file:
// $XDG_STATE_HOME/vornell, created when missing.
std::string StateDirectory()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    std::string dir;
    if (state && state[0] == '/')
        dir = state;
    else if (home && home[0] == '/')
        dir = std::string(home) + "/.local/state";
    else
        ThrowIoError(EACCES);
    dir += "/vornell";
    for (std::size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
        const std::string part = dir.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            ThrowIoError(errno);
        if (slash == std::string::npos)
            return dir;
    }
}

// Makes a rename in dir durable.
void SyncDirectory(const std::string& dir)
{
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    const int result = fsync(fd);
    const int error = errno;
    ::close(fd);
    if (result != 0 && error != EINVAL)
        ThrowIoError(error);
}

// The file a save replaces, open until it is closed, at once or after the save on a thread of
// its own.
class TReplacedFile
{
public:
    explicit TReplacedFile(const std::string& path)
        : Fd(path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK))
    {
    }
    ~TReplacedFile()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    TReplacedFile(const TReplacedFile&) = delete;
    TReplacedFile& operator=(const TReplacedFile&) = delete;

    void CloseLater()
    {
        if (Fd < 0)
            return;
        try {
            std::thread([fd = Fd] { ::close(fd); }).detach();
            Fd = -1;
        } catch (const std::system_error&) {
            // Closed here, then.
        }
    }

private:
    int Fd;
};

} // namespace

TFileIdentity StatusIdentity(const struct stat& status)
{
    TFileIdentity identity;
    if (!S_ISREG(status.st_mode))
        return identity;
    identity.Device = static_cast<std::uint64_t>(status.st_dev);
    identity.Inode = static_cast<std::uint64_t>(status.st_ino);
    identity.Size = static_cast<std::int64_t>(status.st_size);
    identity.ModifiedNs
        = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    return identity;
}

std::optional<TFileIdentity> IdentityOnDisk(
    const std::string& path, std::span<const TFileIdentity> known, const TFileCalls& calls)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        ThrowIoError(errno);
    }
    TFileIdentity identity = StatusIdentity(status);
    if (!identity.Known())
        return identity;
    for (const TFileIdentity& one : known) {
        if (one.Known() && one.SameStatus(identity))
            return one;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        ThrowIoError(errno);
    }
    // The state the bytes are read in: a change while they are read shows at the next look.
    int error = fstat(fd, &status) != 0 ? errno : 0;
    identity = StatusIdentity(status);
    TContentHash hash;
    std::string buffer(std::size_t(256) << 10, '\0');
    while (error == 0) {
        const ssize_t got = calls.Read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            error = errno;
        if (got <= 0)
            break;
        hash.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    }
    ::close(fd);
    if (error != 0)
        ThrowIoError(error);
    identity.Hash = hash.Value();
    return identity;
}

bool IsSameFile(const std::string& a, const std::string& b)
{
    struct stat first;
    struct stat second;
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0
        && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::string StateFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/')
        return std::string(state) + "/vornell";
    const char* home = std::getenv("HOME");
    if (!home || !home[0])
        return {};
    return std::string(home) + "/.local/state/vornell";
}

void EnsurePrivateFolder(const std::string& dir)
{
    for (std::size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
        const std::string step = dir.substr(0, slash);
        if (::mkdir(step.c_str(), 0700) != 0 && errno != EEXIST)
            ThrowIoError(errno);
        if (slash == std::string::npos)
            break;
    }
    // It holds the user's notes: it must be the user's own and no one else's.
    struct stat st;
    if (lstat(dir.c_str(), &st) != 0)
        ThrowIoError(errno);
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        ThrowIoError(EACCES);
    if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0)
        ThrowIoError(errno);
}

bool IsDirectoryWritable(const std::string& dir)
{
    return access(dir.c_str(), W_OK | X_OK) == 0;
}

std::string ReadFileBytes(const std::string& path, const TFileCalls& calls)
{
    int error = 0;
    std::string bytes = ReadFileBytesUntilError(path, calls, error);
    if (error != 0)
        ThrowIoError(error);
    return bytes;
}

std::string ReadFileBytesUntilError(
    const std::string& path, const TFileCalls& calls, int& readError)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        ThrowIoError(errno);
    int error = 0;
    std::string bytes;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        error = errno;
    } else if (S_ISDIR(st.st_mode)) {
        error = EISDIR;
    } else {
        const std::size_t expected
            = S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
        // Room beyond the file's size, so that the read that finds the end needs no more.
        bytes.resize(expected + (1 << 12));
        std::size_t size = 0;
        for (;;) {
            if (size == bytes.size())
                bytes.resize(bytes.size() * 2);
            const ssize_t got = calls.Read(fd, bytes.data() + size, bytes.size() - size);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                error = errno;
                break;
            }
            if (got == 0)
                break;
            size += static_cast<std::size_t>(got);
        }
        bytes.resize(size);
        // A file that shrank while it was read ends in the middle of what it held.
        if (error == 0 && size < expected)
            error = EIO;
        readError = error;
        ::close(fd);
        return bytes;
    }
    // Not a file that can be read at all (a directory, or one fstat fails on).
    ::close(fd);
    ThrowIoError(error);
}

bool IsWriteProtected(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

TSafeFileWriter::TSafeFileWriter(
    const std::string& path, const TFileCalls& calls, TKeepReplaced* keep)
    : Calls(calls)
    , Target(FollowLinks(path))
    , Keep(keep)
{
    struct stat& st = Replaced;
    TargetExists = stat(Target.c_str(), &st) == 0;
    if (TargetExists && S_ISDIR(st.st_mode))
        ThrowIoError(EISDIR);
    if (TargetExists && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        ThrowIoError(EACCES);
    if (TargetExists && access(Target.c_str(), W_OK) != 0)
        ThrowIoError(errno);

    if (TargetExists && !S_ISREG(st.st_mode)) {
        Mode = TMode::Device;
        Keep = nullptr;
        Fd = ::open(Target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (Fd < 0)
            ThrowIoError(errno);
        return;
    }

    Dir = ExtractFileDir(Target);
    if (Dir.empty())
        Dir = ".";
    try {
        // A rename would part the other names from the file, or could not be done.
        if (TargetExists && (st.st_nlink > 1 || !Calls.DirectoryWritable(Dir))) {
            StartInPlace();
            return;
        }
        if (!OpenTemporary()) {
            const int error = errno;
            if (TargetExists && (error == EACCES || error == EPERM)) {
                StartInPlace();
                return;
            }
            ThrowIoError(error);
        }
        if (!TargetExists) {
            if (fchmod(Fd, 0666 & ~kStartupUmask) != 0)
                ThrowIoError(errno);
        } else if (!TakeIdentity(st)) {
            CloseQuietly(Fd);
            ::unlink(TempPath.c_str());
            TempPath.clear();
            StartInPlace();
        }
    } catch (...) {
        CloseQuietly(Fd);
        if (!TempPath.empty())
            ::unlink(TempPath.c_str());
        throw;
    }
}

TSafeFileWriter::~TSafeFileWriter()
{
    CloseQuietly(Fd);
    if (Mode == TMode::InPlace && !Committed)
        Restore();
    if (!TempPath.empty())
        ::unlink(TempPath.c_str());
}

bool TSafeFileWriter::OpenTemporary()
{
    Fd = CreateUnique(Dir, ExtractFileName(Target), "vornell", true, TempPath);
    return Fd >= 0;
}

// Gives the temporary file the target's owner (root only), group, mode and extended attributes;
// false when any of them did not take.
bool TSafeFileWriter::TakeIdentity(const struct stat& target)
{
    const uid_t owner = geteuid() == 0 ? target.st_uid : static_cast<uid_t>(-1);
    // A user may give the file any group of their own; whether it took is checked below.
    [[maybe_unused]] const int chowned = fchown(Fd, owner, target.st_gid);
    if (fchmod(Fd, target.st_mode & 07777) != 0 || !CopyExtendedAttributes(Target, Fd))
        return false;
    struct stat now;
    return fstat(Fd, &now) == 0 && now.st_uid == target.st_uid && now.st_gid == target.st_gid
        && (now.st_mode & 07777) == (target.st_mode & 07777);
}

// Copies the old content aside and synced, then opens the target itself, emptied, for writing.
void TSafeFileWriter::StartInPlace()
{
    Mode = TMode::InPlace;
    int source = ::open(Target.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        ThrowIoError(errno);
    const std::string name = ExtractFileName(Target);
    std::string backup;
    int copy = -1;
    if (Calls.DirectoryWritable(Dir))
        copy = CreateUnique(Dir, name, "vornell-backup", true, backup);
    try {
        if (copy < 0) {
            copy = CreateUnique(StateDirectory(), name, "vornell-backup", false, backup);
            if (copy < 0)
                ThrowIoError(errno);
        }
        CopyContent(source, copy);
        const int synced = fsync(copy) == 0 ? 0 : errno;
        const int closed = ::close(copy) == 0 ? 0 : errno;
        copy = -1;
        if (synced != 0 || closed != 0)
            ThrowIoError(synced != 0 ? synced : closed);
    } catch (...) {
        CloseQuietly(copy);
        CloseQuietly(source);
        if (!backup.empty())
            ::unlink(backup.c_str());
        throw;
    }
    CloseQuietly(source);
    BackupPath = backup;
    Fd = ::open(Target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (Fd < 0) {
        const int error = errno;
        ::unlink(BackupPath.c_str());
        BackupPath.clear();
        ThrowIoError(error);
    }
}

// Puts the old content back after a failed write in place; the copy stays where this fails, so
// that nothing is lost.
void TSafeFileWriter::Restore() noexcept
{
    if (BackupPath.empty())
        return;
    int from = ::open(BackupPath.c_str(), O_RDONLY | O_CLOEXEC);
    int to = ::open(Target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    bool restored = false;
    if (from >= 0 && to >= 0) {
        try {
            CopyContent(from, to);
            restored = fsync(to) == 0;
        } catch (...) {
            // The copy stays.
        }
    }
    CloseQuietly(from);
    if (to >= 0 && ::close(to) != 0)
        restored = false;
    if (restored)
        ::unlink(BackupPath.c_str());
}

bool TSafeFileWriter::KeepReplaced(const std::string& from) noexcept
{
    std::string copyPath;
    try {
        const std::string stem = Keep->Folder + "/" + Keep->Stem(Replaced);
        // Links source under the first free name; answers 0 or why it could not.
        const auto linkFree = [&](const std::string& source, const auto& link) {
            for (int n = 0; n < 1000; ++n) {
                std::string name = stem + (n > 0 ? "-" + std::to_string(n) : "") + Keep->Suffix;
                if (link(source.c_str(), name.c_str()) == 0) {
                    Keep->KeptPath = std::move(name);
                    return 0;
                }
                if (errno != EEXIST)
                    return errno;
            }
            return EEXIST;
        };
        if (linkFree(from, Calls.Link) == 0)
            return true;
        // Another file system, or no link allowed: a copy, with the time the bytes were written.
        int copy = CreateUnique(Keep->Folder, "version", "vornell", true, copyPath);
        if (copy < 0)
            ThrowIoError(errno);
        int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
        try {
            if (source < 0)
                ThrowIoError(errno);
            CopyContent(source, copy);
            const timespec times[] = { Replaced.st_atim, Replaced.st_mtim };
            if (futimens(copy, times) != 0 || fsync(copy) != 0)
                ThrowIoError(errno);
        } catch (...) {
            CloseQuietly(source);
            CloseQuietly(copy);
            throw;
        }
        CloseQuietly(source);
        if (::close(copy) != 0)
            ThrowIoError(errno);
        if (const int error = linkFree(copyPath, ::link); error != 0)
            ThrowIoError(error);
        ::unlink(copyPath.c_str());
        return true;
    } catch (const std::exception& error) {
        if (!copyPath.empty())
            ::unlink(copyPath.c_str());
        Keep->Error = error.what();
    } catch (...) {
        Keep->Error = IoErrorText(ENOMEM);
    }
    return false;
}

void TSafeFileWriter::Write(std::string_view bytes)
{
    if (Pending.size() + bytes.size() < kFlushSize) {
        Pending.append(bytes);
        return;
    }
    // A large piece goes out from where it lies, after what waits before it.
    if (bytes.size() >= kFlushSize / 2) {
        Flush();
        Put(bytes);
        return;
    }
    Pending.append(bytes);
    Flush();
}

void TSafeFileWriter::Flush()
{
    try {
        Put(Pending);
    } catch (...) {
        Pending.clear();
        throw;
    }
    Pending.clear();
}

void TSafeFileWriter::Put(std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = Calls.Write(Fd, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            ThrowIoError(errno);
        }
        done += static_cast<std::size_t>(put);
    }
    // Starts writing this piece to the disk while the rest is encoded, so that the fsync of the
    // commit waits only for the last pieces. Only a hint: the fsync still decides, and reports
    // any error.
#ifdef SYNC_FILE_RANGE_WRITE
    if (Mode != TMode::Device && done > 0)
        ::sync_file_range(Fd, static_cast<off64_t>(WrittenSize), static_cast<off64_t>(done),
            SYNC_FILE_RANGE_WRITE);
#endif
    WrittenSize += done;
    Hash.Feed(bytes);
}

void TSafeFileWriter::Commit()
{
    Flush();
    const int fd = Fd;
    Fd = -1;
    if (Mode == TMode::Device) {
        ::close(fd);
        Committed = true;
        return;
    }
    // The file's state from the last write on: the rename keeps it.
    struct stat status;
    if (fsync(fd) != 0 || fstat(fd, &status) != 0) {
        const int error = errno;
        ::close(fd);
        ThrowIoError(error);
    }
    if (::close(fd) != 0)
        ThrowIoError(errno);
    Written = StatusIdentity(status);
    Written.Hash = Hash.Value();
    // The system drops a replaced file's cached pages when its last name or descriptor goes,
    // which takes long for a large file: held open across the rename, it goes on a thread of
    // its own after the save.
    TReplacedFile replaced(Mode == TMode::Replace && TargetExists ? Target : std::string());
    // Linked before the rename, the replaced file lives on as the version; its own link stays
    // out of the decision between a rename and a write in place, taken before.
    const bool kept = Mode == TMode::Replace && Keep && TargetExists && KeepReplaced(Target);
    if (Mode == TMode::Replace && Calls.Rename(TempPath.c_str(), Target.c_str()) != 0) {
        const int error = errno;
        // The old file stays; a version of it is none. Written in place below, a link would see
        // the new bytes.
        if (kept) {
            ::unlink(Keep->KeptPath.c_str());
            Keep->KeptPath.clear();
        }
        // A file mounted on its own, or across file systems, cannot be renamed over.
        if (!TargetExists || (error != EBUSY && error != EXDEV))
            ThrowIoError(error);
        StartInPlace();
        const int written = ::open(TempPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (written < 0)
            ThrowIoError(errno);
        try {
            CopyContent(written, Fd);
        } catch (...) {
            ::close(written);
            throw;
        }
        ::close(written);
        Commit();
        return;
    }
    Committed = true;
    if (Mode == TMode::InPlace) {
        // The copy of the old content is the version: the file itself now holds the new bytes.
        if (Keep && TargetExists)
            KeepReplaced(BackupPath);
        ::unlink(BackupPath.c_str());
        BackupPath.clear();
        return;
    }
    TempPath.clear();
    SyncDirectory(Dir);
    replaced.CloseLater();
}

} // namespace vornell
