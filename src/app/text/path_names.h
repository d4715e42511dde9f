// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <string_view>

// File names are byte strings on Linux and need not be valid UTF-8. A name is held as a QString
// with each byte that is not part of valid UTF-8 kept as the lone surrogate U+DC00 + byte, so
// that it reaches the file system as the bytes it came as; QFile::decodeName would replace such
// bytes for good.
QString DecodeFileName(std::string_view bytes);
// The bytes the file system knows the path by.
std::string FileSystemName(const QString& path);
// The command line's parameters as file names, from the bytes the program was given.
QStringList CommandLineParameters(int argc, const char* const* argv);

// A file of that name is there (a directory is not a file).
bool FileExists(const QString& path);
// The path from the root, without "." and ".." steps.
QString AbsoluteFilePath(const QString& path);

// The file name without directory and without the part from its last dot on.
QString FileBaseName(const QString& path);
// The directory part of a path, without its trailing slash; "/" for a file in the root.
QString FileDirectory(const QString& path);
QString FileNameOf(const QString& path);
