// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <iosfwd>
#include <streambuf>

namespace vornell {

// The headless companion: runs one command over a tree file and returns the exit code. A failed
// write to out is an error like any other; its text comes from out's TOutputBuffer when it has
// one, and a closed pipe there ends the run quietly with the status of SIGPIPE (141).
int RunTool(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

// A stream buffer over a file descriptor that keeps the error of the first failed write, so that
// a full disk or a closed pipe can be reported with its own text. Later writes are dropped.
class TOutputBuffer : public std::streambuf
{
public:
    explicit TOutputBuffer(int fd);
    ~TOutputBuffer() override;
    TOutputBuffer(const TOutputBuffer&) = delete;
    TOutputBuffer& operator=(const TOutputBuffer&) = delete;

    // The error number of the first failed write; 0 while none failed.
    int Error() const { return Failure; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool WritePending();

    int Fd;
    int Failure = 0;
    std::array<char, 1 << 16> Buffer;
};

} // namespace vornell
