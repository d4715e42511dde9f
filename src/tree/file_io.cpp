#include "tree/file_io.h"

#include "tree/errors.h"
#include "util/file_names.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vornell {

namespace {

long long gFailAfterBytes = -1;
int gFailError = 0;
long long gBytesWritten = 0;

constexpr std::size_t kFlushSize = 1 << 20;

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

} // namespace

TMappedFile::TMappedFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        ThrowIoError(errno);
    struct stat st;
    if (fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        ThrowIoError(error);
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        ThrowIoError(EISDIR);
    }
    if (S_ISREG(st.st_mode) && st.st_size > 0) {
        void* mapping = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ,
            MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (mapping != MAP_FAILED) {
            ::close(fd);
            Mapping = mapping;
            Data = static_cast<const char*>(mapping);
            Size = static_cast<std::size_t>(st.st_size);
            return;
        }
    }
    char chunk[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            ThrowIoError(error);
        }
        if (got == 0)
            break;
        Buffer.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
    Data = Buffer.data();
    Size = Buffer.size();
}

TMappedFile::~TMappedFile()
{
    if (Mapping)
        munmap(Mapping, Size);
}

bool IsWriteProtected(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

void TSafeFileWriter::InjectFailureAfter(long long bytes, int errorNumber)
{
    gFailAfterBytes = bytes;
    gFailError = errorNumber;
    gBytesWritten = 0;
}

TSafeFileWriter::TSafeFileWriter(const std::string& path)
    : Target(FollowLinks(path))
{
    struct stat st;
    const bool exists = stat(Target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        ThrowIoError(EISDIR);
    if (exists && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        ThrowIoError(EACCES);
    if (exists && access(Target.c_str(), W_OK) != 0)
        ThrowIoError(errno);

    if (exists && !S_ISREG(st.st_mode)) {
        InPlace = true;
        Fd = ::open(Target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (Fd < 0)
            ThrowIoError(errno);
        return;
    }

    const std::string dir = ExtractFileDir(Target);
    TempPath = (dir.empty() ? std::string(".") : dir) + "/." + ExtractFileName(Target)
        + ".vornell-XXXXXX";
    Fd = mkstemp(TempPath.data());
    if (Fd < 0) {
        const int error = errno;
        TempPath.clear();
        ThrowIoError(error);
    }
    mode_t mode;
    if (exists) {
        mode = st.st_mode & 07777;
        if (geteuid() == 0 && fchown(Fd, st.st_uid, st.st_gid) != 0) {
            // Keeping the owner is a courtesy; the content matters more.
        }
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(Fd, mode);
}

TSafeFileWriter::~TSafeFileWriter()
{
    CloseQuietly(Fd);
    if (!TempPath.empty())
        ::unlink(TempPath.c_str());
}

void TSafeFileWriter::Write(std::string_view bytes)
{
    Pending.append(bytes);
    if (Pending.size() >= kFlushSize)
        Flush();
}

void TSafeFileWriter::Flush()
{
    std::size_t done = 0;
    while (done < Pending.size()) {
        std::size_t count = Pending.size() - done;
        if (gFailAfterBytes >= 0) {
            if (gBytesWritten >= gFailAfterBytes) {
                Pending.clear();
                ThrowIoError(gFailError);
            }
            count = std::min<std::size_t>(
                count, static_cast<std::size_t>(gFailAfterBytes - gBytesWritten));
        }
        const ssize_t put = ::write(Fd, Pending.data() + done, count);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            Pending.clear();
            ThrowIoError(error);
        }
        done += static_cast<std::size_t>(put);
        gBytesWritten += put;
    }
    Pending.clear();
}

void TSafeFileWriter::Commit()
{
    Flush();
    if (!InPlace && fsync(Fd) != 0)
        ThrowIoError(errno);
    const int fd = Fd;
    Fd = -1;
    if (::close(fd) != 0 && !InPlace)
        ThrowIoError(errno);
    if (InPlace)
        return;
    if (::rename(TempPath.c_str(), Target.c_str()) != 0)
        ThrowIoError(errno);
    TempPath.clear();
}

} // namespace vornell
