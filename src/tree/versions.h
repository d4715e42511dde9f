// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tree/file_io.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vornell {

class TTree;
class TTreeNode;

// Earlier versions of notebooks: the bytes each save replaced, kept in a folder of the user's own
// with a folder per notebook, and thinned after each save.

// $XDG_STATE_HOME/vornell/versions, or ~/.local/state/vornell/versions when XDG_STATE_HOME is
// unset or not absolute. Empty when neither it nor HOME is known.
std::string VersionsDirectory();

// The notebook's path as its versions know it: absolute, with symbolic links followed as far as
// they lead, so that every name of one file finds the same versions.
std::string NotebookKey(const std::string& path);

// The folder of the notebook's versions inside dir: the file name (bytes other than letters,
// digits, '.', '-' and '_' as '_', no leading '.', at most 64 bytes), a '-' and a hash of its key.
// Two notebooks of one name in different places keep their versions apart, and nothing in the
// name can lead out of dir.
std::string VersionFolder(const std::string& dir, const std::string& notebookPath);

// Whether the file at path is one of the notebook's versions in dir.
bool IsVersionOf(const std::string& path, const std::string& notebookPath, const std::string& dir);

struct TVersion
{
    std::string Path;
    // When its bytes were written: the modification time of the file it was, in nanoseconds since
    // the epoch.
    std::int64_t TimeNs = 0;
    std::int64_t Size = 0;
    // The nodes opening it gives; -1 when it cannot be read as a tree file.
    std::int64_t Nodes = -1;
};

// The versions in folder, newest first; other files there are not among them. Nodes is counted
// only with countNodes (reading each version).
std::vector<TVersion> ListVersions(const std::string& folder, bool countNodes);

// Local time as yyyy-MM-dd HH:mm:ss.
std::string FormatVersionTime(std::int64_t timeNs);

inline constexpr std::int64_t kVersionBudget = std::int64_t(200) << 20;

// Of versions (newest first), those that thinning removes at the time now: every version of the
// last hour stays, then the newest of each hour for a day, of each day for 30 days and of each
// week for 365 days; older ones go. Of what stays, the oldest go while all of them together are
// larger than budget, the newest always staying.
std::vector<TVersion> VersionsToThin(
    const std::vector<TVersion>& versions, std::int64_t nowNs, std::int64_t budget);

// Removes what VersionsToThin names from folder. A large version's memory is given back on a
// thread of its own, so that the save that thinned does not wait for it.
void ThinVersions(const std::string& folder, std::int64_t nowNs, std::int64_t budget);

struct TVersionedSave
{
    TFileIdentity Written;
    std::string KeptPath; // the version kept; empty when none
    std::string VersionError; // why none was kept where one should have been
};

// Saves node's subtree over fileName as TTree::SaveToFile does, keeping the bytes it replaces as a
// version of that notebook in dir, then thins the notebook's versions at the time now. A version
// that cannot be kept does not stop the save.
TVersionedSave SaveKeepingVersion(const TTree& tree, const std::string& fileName, TTreeNode* node,
    const std::string& dir, std::int64_t nowNs);

// Nanoseconds since the epoch, now.
std::int64_t NowNs();

} // namespace vornell
