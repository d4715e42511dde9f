#pragma once

#include <QString>

#include <string>

// The file name without directory and without the part from its last dot on.
QString FileBaseName(const QString& path);
// The directory part of a path, without its trailing slash; "/" for a file in the root.
QString FileDirectory(const QString& path);
QString FileNameOf(const QString& path);
// The bytes the file system knows the path by.
std::string FileSystemName(const QString& path);
// A file of that name is there (a directory is not a file).
bool FileExists(const QString& name);
