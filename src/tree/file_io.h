#pragma once

#include "tree/byte_sink.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace vornell {

// A whole file's bytes, mapped read-only where the file allows it and read otherwise. Parsing
// works in place on the mapped pages: a large tree file opens without a copy of its text.
class TMappedFile
{
public:
    // Throws the I/O error that prevented opening or reading.
    explicit TMappedFile(const std::string& path);
    ~TMappedFile();
    TMappedFile(const TMappedFile&) = delete;
    TMappedFile& operator=(const TMappedFile&) = delete;

    std::string_view Bytes() const { return { Data, Size }; }

private:
    const char* Data = nullptr;
    std::size_t Size = 0;
    void* Mapping = nullptr;
    std::string Buffer;
};

// True when the file exists and has none of its write permission bits set: such a file is
// read-only for every user, root included.
bool IsWriteProtected(const std::string& path);

// Writes a file so that a failure never damages what was there. A regular file (or a name that
// does not exist yet) is written to a temporary file beside it and renamed over it only after
// everything was written and flushed; the old file's permissions are kept and a symbolic link is
// followed to the file it names. Anything else (a device, a pipe) is written in place. A
// write-protected target fails with "File access denied" before anything is touched.
class TSafeFileWriter : public TByteSink
{
public:
    explicit TSafeFileWriter(const std::string& path);
    ~TSafeFileWriter(); // discards the temporary file when Commit did not run
    TSafeFileWriter(const TSafeFileWriter&) = delete;
    TSafeFileWriter& operator=(const TSafeFileWriter&) = delete;

    void Write(std::string_view bytes) override;
    void Commit();

    // Makes the next writes fail with the given error once this many bytes have been written
    // through any writer; a negative count turns it off. For tests of failed saves.
    static void InjectFailureAfter(long long bytes, int errorNumber);

private:
    void Flush();

    std::string Target;
    std::string TempPath;
    int Fd = -1;
    bool InPlace = false;
    std::string Pending;
};

} // namespace vornell
