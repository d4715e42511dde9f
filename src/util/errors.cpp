// SPDX-License-Identifier: GPL-3.0-or-later
#include "util/errors.h"

#include <cerrno>

namespace vornell {

// Maps system error numbers to the short messages the user reads, several causes sharing one text,
// and throws that text as an EVornellError. A number without a text of its own is shown itself: 5
// gives "I/O error 5".
std::string IoErrorText(int errorNumber)
{
    switch (errorNumber) {
    case ENOENT:
    case ENOTDIR:
        return "File not found";
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
        return "Invalid filename";
    case EMFILE:
    case ENFILE:
        return "Too many open files";
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return "File access denied";
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return "Disk full";
    default:
        return "I/O error " + std::to_string(errorNumber);
    }
}

void ThrowIoError(int errorNumber)
{
    throw EVornellError(IoErrorText(errorNumber));
}

} // namespace vornell
