// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/text/path_names.h"

#include "util/encoding.h"

#include <QDir>

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace {

// Valid UTF-8 never decodes to a lone surrogate, so an escaped byte cannot be confused with a real
// character. Byte 0xE9 becomes U+DCE9.
constexpr char16_t kEscapedByte = 0xDC00;

// The length of the valid UTF-8 sequence that starts bytes; 0 when there is none.
std::size_t Utf8SequenceLength(std::string_view bytes)
{
    // bytes must not be empty.
    const auto lead = static_cast<unsigned char>(bytes.front());
    // Only a first guess from the lead byte: a stray continuation byte also gets 2 here and is
    // refused by the validity check. The size test comes first, for a sequence cut off at the end.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (length > bytes.size() || !vornell::IsValidUtf8(bytes.substr(0, length)))
        return 0;
    return length;
}

} // namespace

QString DecodeFileName(std::string_view bytes)
{
    QString name;
    name.reserve(static_cast<qsizetype>(bytes.size()));
    while (!bytes.empty()) {
        const std::size_t length = Utf8SequenceLength(bytes);
        if (length == 0) {
            name += QChar(
                static_cast<char16_t>(kEscapedByte + static_cast<unsigned char>(bytes.front())));
            // Just one byte is given up, so valid text right after it is still decoded.
            bytes.remove_prefix(1);
        } else {
            name += QString::fromUtf8(bytes.data(), static_cast<qsizetype>(length));
            bytes.remove_prefix(length);
        }
    }
    return name;
}

// Undoes DecodeFileName. Runs of ordinary text are converted in one piece and escaped bytes are
// put between them: "a", U+DCE9, "b" yields "a", the byte 0xE9 and "b".
std::string FileSystemName(const QString& path)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(path.size()));
    qsizetype plainStart = 0;
    const auto flushPlain = [&](qsizetype end) {
        if (end > plainStart)
            bytes += path.mid(plainStart, end - plainStart).toUtf8().toStdString();
    };
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t c = path[i].unicode();
        // Real pairs are skipped whole, because their second half can look like an escaped byte:
        // U+1F480 is D83D DC80, and DC80 alone would be written as the byte 0x80.
        if (QChar::isHighSurrogate(c) && i + 1 < path.size() && path[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        // Only bytes of 0x80 and above are ever escaped: the others are valid UTF-8 alone.
        if (c >= kEscapedByte + 0x80 && c <= kEscapedByte + 0xFF) {
            flushPlain(i);
            bytes += static_cast<char>(c - kEscapedByte);
            plainStart = i + 1;
        }
    }
    flushPlain(path.size());
    return bytes;
}

QStringList CommandLineParameters(int argc, const char* const* argv)
{
    QStringList parameters;
    // Starts at 1, as argv[0] is the program itself.
    for (int i = 1; i < argc; ++i)
        parameters << DecodeFileName(argv[i]);
    return parameters;
}

bool FileExists(const QString& path)
{
    struct stat status = {};
    // stat follows links, so a link to a directory is no file either, and a link whose target is
    // gone does not exist. A path that cannot be examined counts as absent.
    return !path.isEmpty() && ::stat(FileSystemName(path).c_str(), &status) == 0
        && !S_ISDIR(status.st_mode);
}

QString AbsoluteFilePath(const QString& path)
{
    if (path.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(path);
    std::error_code error;
    // The overload with an error code reports failure without throwing.
    const std::filesystem::path current = std::filesystem::current_path(error);
    // The current directory may itself hold invalid UTF-8, so it is decoded in the same way as
    // other names.
    return QDir::cleanPath(DecodeFileName(current.native()) + QLatin1Char('/') + path);
}

QString FileNameOf(const QString& path)
{
    // A path without a slash is returned whole; one that ends in a slash gives an empty name.
    return path.section(QLatin1Char('/'), -1);
}

QString FileBaseName(const QString& path)
{
    // The directory is cut off first, so a dot in it does not count. "/a/b.tar.gz" gives "b.tar",
    // and ".profile" gives an empty name.
    const QString name = FileNameOf(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString FileDirectory(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {};
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}
