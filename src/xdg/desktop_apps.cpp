// SPDX-License-Identifier: GPL-3.0-or-later
#include "xdg/desktop_apps.h"

#include "util/bytes.h"

#include <fnmatch.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace vornell {

namespace {

// Some bound on the kind-of chain, which the database may make circular.
constexpr std::size_t kMaxTypeChain = 16;

// An unset variable and an empty one both give the empty string, so the fallbacks of the callers
// cover both.
std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

bool IsAbsolute(std::string_view path)
{
    return !path.empty() && path.front() == '/';
}

// Empty parts are dropped: "a;;b;" gives a and b. A last part without a separator ends at
// text.size(), and start then moves past it, which ends the loop.
std::vector<std::string> SplitAt(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(separator, start), text.size());
        if (end > start)
            parts.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Relative entries are skipped, and the fallback is used only when no absolute path is left:
// "rel:/opt" gives /opt alone.
std::vector<std::string> AbsolutePaths(std::string_view list, std::vector<std::string> fallback)
{
    std::vector<std::string> paths;
    for (std::string& path : SplitAt(list, ':'))
        if (IsAbsolute(path))
            paths.push_back(std::move(path));
    return paths.empty() ? fallback : paths;
}

// A relative value is treated like an unset one.
std::string AbsoluteOr(std::string value, std::string fallback)
{
    return IsAbsolute(value) ? value : fallback;
}

// A file that cannot be opened gives no lines. The readers below rely on this: to them a missing
// file is the same as an empty one.
std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
    }
    return lines;
}

// An ini-like file of groups of "key=value" lines, in file order.
using TKeyFile = std::map<std::string, std::vector<std::pair<std::string, std::string>>>;

// A group whose header appears twice gathers its pairs in one list. Comments, and pairs before the
// first header, are skipped.
TKeyFile ReadKeyFile(const std::string& path)
{
    TKeyFile groups;
    // Points into the map. Adding further groups does not move existing map elements, so the
    // pointer stays good until the next header.
    std::vector<std::pair<std::string, std::string>>* group = nullptr;
    for (const std::string& raw : ReadLines(path)) {
        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == '#')
            continue;
        // The two tests need two different characters, so the line has at least two and size() - 2
        // cannot wrap.
        if (line.front() == '[' && line.back() == ']') {
            group = &groups[std::string(line.substr(1, line.size() - 2))];
            continue;
        }
        // The first equals sign splits the line, so a value may hold more of them.
        const std::size_t equals = line.find('=');
        if (group && equals != std::string_view::npos)
            group->emplace_back(std::string(Trim(line.substr(0, equals))),
                std::string(Trim(line.substr(equals + 1))));
    }
    return groups;
}

// The first pair with the key wins. A missing group, a missing key and an empty value all give the
// empty string.
std::string KeyValue(const TKeyFile& file, const std::string& group, std::string_view key)
{
    const auto found = file.find(group);
    if (found == file.end())
        return {};
    for (const auto& [name, value] : found->second)
        if (name == key)
            return value;
    return {};
}

// The string escapes of desktop entry values.
std::string UnescapeValue(std::string_view value)
{
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (value[i] != '\\' || i + 1 == value.size()) {
            text.push_back(value[i]);
            continue;
        }
        switch (value[++i]) {
        case 's':
            text.push_back(' ');
            break;
        case 'n':
            text.push_back('\n');
            break;
        case 't':
            text.push_back('\t');
            break;
        case 'r':
            text.push_back('\r');
            break;
        // Any other escaped character stands for itself, so two backslashes give one.
        default:
            text.push_back(value[i]);
        }
    }
    return text;
}

// The user's own folder comes first. Lookups walk this list from the front, so its position
// decides which folder wins.
std::vector<std::string> DataDirsInOrder(const TXdgDirs& dirs)
{
    std::vector<std::string> all;
    if (!dirs.DataHome.empty())
        all.push_back(dirs.DataHome);
    all.insert(all.end(), dirs.DataDirs.begin(), dirs.DataDirs.end());
    return all;
}

// One file name pattern of the MIME database and the type it gives. The default weight serves
// lines of the old format, which carry none.
struct TGlob
{
    int Weight = 50;
    std::string Type;
    std::string Pattern;
    bool CaseSensitive = false;
};

// Reads one folder's patterns from globs2 and falls back to globs only when globs2 has no lines. A
// globs2 line "60:text/x-a:*.a:cs" gives weight 60, type text/x-a, pattern *.a and case
// sensitivity; the same in globs is "text/x-a:*.a".
std::vector<TGlob> ReadGlobs(const std::string& mimeDir)
{
    std::vector<TGlob> globs;
    std::vector<std::string> lines = ReadLines(mimeDir + "/globs2");
    const bool weighted = !lines.empty();
    if (!weighted)
        lines = ReadLines(mimeDir + "/globs");
    for (const std::string& line : lines) {
        if (line.empty() || line.front() == '#')
            continue;
        std::vector<std::string> fields;
        std::size_t start = 0;
        // The weighted format ends with the pattern and its flags; the old one with the pattern.
        for (int field = 0; field < (weighted ? 3 : 1); ++field) {
            const std::size_t colon = line.find(':', start);
            if (colon == std::string::npos)
                break;
            fields.push_back(line.substr(start, colon - start));
            start = colon + 1;
        }
        // What follows the last split becomes the final field whole: the pattern, or in the
        // weighted format the flags if there are any.
        fields.push_back(line.substr(start));
        TGlob glob;
        if (weighted) {
            // Three fields are enough, as the flags may be missing; shorter lines are skipped.
            if (fields.size() < 3)
                continue;
            glob.Weight = std::atoi(fields[0].c_str());
            glob.Type = fields[1];
            glob.Pattern = fields[2];
            glob.CaseSensitive = fields.size() > 3 && fields[3].find("cs") != std::string::npos;
        } else {
            if (fields.size() < 2)
                continue;
            glob.Type = fields[0];
            glob.Pattern = fields[1];
        }
        globs.push_back(std::move(glob));
    }
    return globs;
}

// "child parent" or "alias type" lines of the MIME database.
std::multimap<std::string, std::string> ReadPairs(
    const std::vector<std::string>& dataDirs, const char* name)
{
    // Pairs with an equal key keep the order they were added in, so parents named by a more
    // important folder come first.
    std::multimap<std::string, std::string> pairs;
    for (const std::string& dir : dataDirs)
        for (const std::string& line : ReadLines(dir + "/mime/" + name)) {
            const std::size_t blank = line.find(' ');
            // A blank was found, so the line is not empty and front() may be called.
            if (blank != std::string::npos && line.front() != '#')
                pairs.emplace(line.substr(0, blank), line.substr(blank + 1));
        }
    return pairs;
}

// The mimeapps.list files in the order of their importance.
std::vector<std::string> MimeAppsLists(const TXdgDirs& dirs)
{
    std::vector<std::string> folders;
    if (!dirs.ConfigHome.empty())
        folders.push_back(dirs.ConfigHome);
    folders.insert(folders.end(), dirs.ConfigDirs.begin(), dirs.ConfigDirs.end());
    for (const std::string& dir : DataDirsInOrder(dirs))
        folders.push_back(dir + "/applications");
    std::vector<std::string> files;
    // Within a folder the desktop-specific files go before the general one: for the desktop gnome,
    // gnome-mimeapps.list is placed before mimeapps.list.
    for (const std::string& folder : folders) {
        for (const std::string& desktop : dirs.CurrentDesktops)
            files.push_back(folder + "/" + desktop + "-mimeapps.list");
        files.push_back(folder + "/mimeapps.list");
    }
    return files;
}

// The desktop file found for an id and the command that starts it. FindDesktopEntry does not
// return one with an empty command.
struct TDesktopEntry
{
    std::string File;
    TCommandArguments Command;
};

// The installed application of that desktop file id, if it can be started.
std::optional<TDesktopEntry> FindDesktopEntry(const std::string& id, const TXdgDirs& dirs)
{
    // An id is a plain file name. A slash or a dot name would lead out of the applications
    // folders.
    if (id.empty() || id.find('/') != std::string::npos || id == "." || id == "..")
        return std::nullopt;
    // "kde-kwrite.desktop" may be kde/kwrite.desktop: each dash may stand for a folder.
    std::vector<std::string> relatives { id };
    // The dashes turn into slashes from left to right, one more for each candidate: a-b-c.desktop
    // is tried first as it stands, then as a/b-c.desktop, then as a/b/c.desktop.
    for (std::string relative = id;;) {
        const std::size_t dash = relative.find('-');
        if (dash == std::string::npos)
            break;
        relative[dash] = '/';
        relatives.push_back(relative);
    }
    // Folders are the outer loop, so a file in a more important folder wins whichever form of the
    // id it matches.
    for (const std::string& dir : DataDirsInOrder(dirs)) {
        for (const std::string& relative : relatives) {
            const std::string path = dir + "/applications/" + relative;
            TKeyFile file = ReadKeyFile(path);
            // This also passes over paths that do not exist, since they read as a file without
            // groups.
            if (!file.contains("Desktop Entry"))
                continue;
            const auto value = [&](std::string_view key) {
                return UnescapeValue(KeyValue(file, "Desktop Entry", key));
            };
            // The first one found stands for the id, also when it hides it.
            const std::string type = value("Type");
            // Returning here instead of searching on lets a user's copy with Hidden=true switch
            // off the system's entry of the same id. An entry without a Type counts as an
            // application.
            if (value("Hidden") == "true" || (!type.empty() && type != "Application"))
                return std::nullopt;
            // Two layers are undone in order: value() resolves the string escapes, then
            // ExecLineArguments handles quotes and field codes.
            TCommandArguments command
                = ExecLineArguments(value("Exec"), value("Name"), value("Icon"), path);
            if (command.empty())
                return std::nullopt;
            // A program that needs a terminal runs in the system's terminal emulator.
            if (value("Terminal") == "true")
                command.insert(command.begin(), { "x-terminal-emulator", "-e" });
            return TDesktopEntry { path, std::move(command) };
        }
    }
    return std::nullopt;
}

// The folder's mimeinfo.cache; where there is none, the same gathered from the MimeType keys of
// its desktop entries, as the cache would hold them.
TKeyFile MimeCache(const std::string& folder)
{
    // The group is tested rather than the file, so a cache file without it is rebuilt from the
    // entries too.
    TKeyFile cache = ReadKeyFile(folder + "/mimeinfo.cache");
    if (cache.contains("MIME Cache"))
        return cache;
    std::vector<std::filesystem::path> entries;
    std::error_code error;
    constexpr auto options = std::filesystem::directory_options::skip_permission_denied;
    // Errors are reported through the error code and end the walk instead of throwing. A missing
    // folder therefore gives an empty group.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, options, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        // Direct entries have depth 0, so folders at depth 2 are still entered and those at depth
        // 3 are not. This bounds the walk.
        if (it.depth() > 2)
            it.disable_recursion_pending();
        if (it->path().extension() == ".desktop")
            entries.push_back(it->path());
    }
    // Directory order is unspecified. Sorting makes the order of the ids, and with it the
    // application chosen, the same on each run.
    std::sort(entries.begin(), entries.end());
    std::map<std::string, std::string> ids;
    for (const std::filesystem::path& path : entries) {
        // The id of kde/kwrite.desktop is kde-kwrite.desktop.
        std::string id = path.lexically_relative(folder).string();
        std::replace(id.begin(), id.end(), '/', '-');
        const TKeyFile entry = ReadKeyFile(path.string());
        // The ids of a type are joined as "a.desktop;b.desktop;", the list form Ids later splits
        // again.
        for (const std::string& type : SplitAt(KeyValue(entry, "Desktop Entry", "MimeType"), ';'))
            ids[type] += id + ";";
    }
    std::vector<std::pair<std::string, std::string>>& group = cache["MIME Cache"];
    for (auto& [type, list] : ids)
        group.emplace_back(type, std::move(list));
    return cache;
}

// What one association lookup reads of the databases, read once.
struct TLookup
{
    // Members are initialized in the order they are declared, not the order written here. DataDirs
    // must stay declared before Aliases and Parents, whose initializers read it.
    explicit TLookup(const TXdgDirs& dirs)
        : Dirs(dirs)
        , DataDirs(DataDirsInOrder(dirs))
        , Aliases(ReadPairs(DataDirs, "aliases"))
        , Parents(ReadPairs(DataDirs, "subclasses"))
    {
        for (const std::string& path : MimeAppsLists(dirs))
            Lists.push_back(ReadKeyFile(path));
        for (const std::string& dir : DataDirs)
            Caches.push_back(MimeCache(dir + "/applications"));
    }

    // One step from an alias to its type; a name that is no alias is returned unchanged.
    std::string Canonical(const std::string& type) const
    {
        const auto found = Aliases.find(type);
        return found == Aliases.end() ? type : found->second;
    }

    // The type and the types it is a kind of, nearest first.
    std::vector<std::string> TypeAndParents(const std::string& type) const
    {
        // The list grows while it is walked, which puts direct parents before more distant ones.
        // If a has the parents b and c, and b has d, the result is a, b, c, d. Types already
        // listed are not added again, so a circle ends; the limit is checked between types, so the
        // parents of the last one may exceed it.
        std::vector<std::string> chain { Canonical(type) };
        for (std::size_t i = 0; i < chain.size() && chain.size() < kMaxTypeChain; ++i) {
            const auto [first, last] = Parents.equal_range(chain[i]);
            for (auto it = first; it != last; ++it)
                if (std::find(chain.begin(), chain.end(), it->second) == chain.end())
                    chain.push_back(it->second);
        }
        return chain;
    }

    // The keys are made canonical before they are compared, so a line written for an alias counts
    // for its type. The ids keep the order of the file, which is their order of preference.
    std::vector<std::string> Ids(
        const TKeyFile& file, const char* group, const std::string& type) const
    {
        std::vector<std::string> ids;
        const auto found = file.find(group);
        if (found == file.end())
            return ids;
        for (const auto& [key, value] : found->second)
            if (Canonical(key) == type)
                for (std::string& id : SplitAt(value, ';'))
                    ids.push_back(std::move(id));
        return ids;
    }

    std::optional<TDesktopEntry> ApplicationForType(const std::string& type) const
    {
        // Defaults of all lists are tried before any association. An id without a startable
        // application is passed over and the next one gets its chance.
        for (const TKeyFile& list : Lists)
            for (const std::string& id : Ids(list, "Default Applications", type))
                if (auto entry = FindDesktopEntry(id, Dirs))
                    return entry;
        // Then the associations, where a more important file may remove what a later one adds.
        std::set<std::string> removed;
        // Additions are tried before the same file's removals are noted, so a removal affects the
        // files after it and the caches, not the additions beside it.
        for (const TKeyFile& list : Lists) {
            for (const std::string& id : Ids(list, "Added Associations", type))
                if (!removed.contains(id))
                    if (auto entry = FindDesktopEntry(id, Dirs))
                        return entry;
            for (std::string& id : Ids(list, "Removed Associations", type))
                removed.insert(std::move(id));
        }
        // The applications' own claims to a type come last, and ids removed by any of the lists
        // are left out.
        for (const TKeyFile& cache : Caches)
            for (const std::string& id : Ids(cache, "MIME Cache", type))
                if (!removed.contains(id))
                    if (auto entry = FindDesktopEntry(id, Dirs))
                        return entry;
        return std::nullopt;
    }

    // A reference, so the dirs given to the constructor must outlive the lookup.
    const TXdgDirs& Dirs;
    std::vector<std::string> DataDirs;
    std::multimap<std::string, std::string> Aliases;
    std::multimap<std::string, std::string> Parents;
    // Kept in the order of MimeAppsLists, on which the precedence in ApplicationForType rests.
    std::vector<TKeyFile> Lists;
    // One per entry of DataDirs, in the same order.
    std::vector<TKeyFile> Caches;
};

} // namespace

TXdgDirs TXdgDirs::FromEnvironment()
{
    const std::string home = Environment("HOME");
    TXdgDirs dirs;
    dirs.DataHome = AbsoluteOr(Environment("XDG_DATA_HOME"), home + "/.local/share");
    dirs.DataDirs
        = AbsolutePaths(Environment("XDG_DATA_DIRS"), { "/usr/local/share", "/usr/share" });
    dirs.ConfigHome = AbsoluteOr(Environment("XDG_CONFIG_HOME"), home + "/.config");
    dirs.ConfigDirs = AbsolutePaths(Environment("XDG_CONFIG_DIRS"), { "/etc/xdg" });
    // Lowered because these names become the start of mimeapps.list file names. Their order is
    // kept, as the first desktop is preferred.
    for (const std::string& desktop : SplitAt(Environment("XDG_CURRENT_DESKTOP"), ':'))
        dirs.CurrentDesktops.push_back(LowerAscii(desktop));
    return dirs;
}

// Gathers the patterns of all data folders, then picks the best match by weight, then by pattern
// length, then by folder order. The extension includes its dot; an empty one, or one no pattern
// matches, gives an empty type.
std::string MimeTypeOfExtension(std::string_view extension, const TXdgDirs& dirs)
{
    if (extension.empty())
        return {};
    const std::string name = "file" + std::string(extension);
    const std::string lowered = LowerAscii(name);
    const TGlob* best = nullptr;
    std::vector<TGlob> all;
    // A type whose globs a more important folder replaces ("__NOGLOBS__") loses the others'.
    std::set<std::string> replaced;
    for (const std::string& dir : DataDirsInOrder(dirs)) {
        std::vector<TGlob> globs = ReadGlobs(dir + "/mime");
        // Collected apart and merged after the loop, so the marker drops the patterns of later
        // folders but not those of its own, wherever it stands in the file.
        std::set<std::string> replacedHere;
        for (TGlob& glob : globs) {
            if (glob.Pattern == "__NOGLOBS__")
                replacedHere.insert(glob.Type);
            else if (!replaced.contains(glob.Type))
                all.push_back(std::move(glob));
        }
        replaced.merge(replacedHere);
    }
    // Starts once the list is complete, because best points into it and a further push_back could
    // move the elements.
    for (const TGlob& glob : all) {
        const bool matches = glob.CaseSensitive
            ? fnmatch(glob.Pattern.c_str(), name.c_str(), 0) == 0
            : fnmatch(LowerAscii(glob.Pattern).c_str(), lowered.c_str(), 0) == 0;
        if (!matches)
            continue;
        // At equal weight *.tar.gz beats *.gz for .tar.gz, being longer. On a full tie the earlier
        // pattern stays, which is the one from the more important folder.
        if (!best || glob.Weight > best->Weight
            || (glob.Weight == best->Weight && glob.Pattern.size() > best->Pattern.size()))
            best = &glob;
    }
    return best ? best->Type : std::string();
}

// Works in two passes: the line is first split into words with the quotes removed, then the field
// codes in each word are replaced. Splitting first keeps a name or path with blanks inside one
// argument. With app "a b" %U the result is app, a b and %1.
TCommandArguments ExecLineArguments(std::string_view exec, std::string_view name,
    std::string_view icon, std::string_view desktopFile)
{
    std::vector<std::string> words;
    std::string word;
    // Tells an empty quoted word, which is an argument, from a mere gap between words.
    bool inWord = false;
    bool quoted = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted) {
            // Inside quotes a backslash escapes just these four characters; before others it is
            // kept as text.
            if (c == '\\' && i + 1 < exec.size()
                && std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos)
                word.push_back(exec[++i]);
            else if (c == '"')
                quoted = false;
            else
                word.push_back(c);
        } else if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            inWord = true;
            if (c == '"')
                quoted = true;
            else
                word.push_back(c);
        }
    }
    // Adds the last word, which no blank ended. If its quote was left open, it holds the rest of
    // the line.
    if (inWord)
        words.push_back(std::move(word));

    TCommandArguments arguments;
    bool fileCodeSeen = false;
    for (const std::string& w : words) {
        // Handled as a whole word because it turns into two arguments, or into none without an
        // icon. Inside a longer word it is dropped like an unknown code.
        if (w == "%i") {
            if (!icon.empty()) {
                arguments.emplace_back("--icon");
                arguments.emplace_back(icon);
            }
            continue;
        }
        std::string expanded;
        // False from the start for an empty word, so that a quoted empty argument is kept.
        bool onlyCodes = !w.empty();
        for (std::size_t i = 0; i < w.size(); ++i) {
            // A percent sign at the very end of a word starts no code and stays as text.
            if (w[i] != '%' || i + 1 == w.size()) {
                expanded.push_back(w[i]);
                onlyCodes = false;
                continue;
            }
            switch (w[++i]) {
            case 'f':
            case 'F':
            case 'u':
            case 'U':
                // The first file code becomes the placeholder %1 and later ones vanish: "app %f
                // --x=%F" gives app, %1 and --x=.
                if (!fileCodeSeen)
                    expanded.append("%1");
                fileCodeSeen = true;
                break;
            case 'c':
                expanded.append(name);
                break;
            case 'k':
                expanded.append(desktopFile);
                break;
            case '%':
                expanded.push_back('%');
                onlyCodes = false;
                break;
            // Other codes expand to nothing.
            default:
                break;
            }
        }
        // A word of codes that stand for nothing is no argument at all.
        if (!expanded.empty() || !onlyCodes)
            arguments.push_back(std::move(expanded));
    }
    return arguments;
}

// Goes from the extension to its MIME type and on to the first startable application, trying the
// type itself before the types it is a kind of. None when the type is unknown or no application is
// found.
std::optional<TCommandArguments> FindAssociatedCommand(
    std::string_view extension, const TXdgDirs& dirs)
{
    const std::string type = MimeTypeOfExtension(extension, dirs);
    if (type.empty())
        return std::nullopt;
    // Built after the type is known, as its constructor reads the lists and caches of every
    // folder.
    const TLookup lookup(dirs);
    for (const std::string& kind : lookup.TypeAndParents(type)) {
        if (std::optional<TDesktopEntry> entry = lookup.ApplicationForType(kind)) {
            for (std::string& argument : entry->Command)
                if (LowerAscii(argument).find("%systemroot%") != std::string::npos) {
                    argument = ExpandSystemRoot(argument);
                    break;
                }
            return std::move(entry->Command);
        }
    }
    return std::nullopt;
}

std::string ExpandSystemRoot(std::string_view text)
{
    static constexpr std::string_view kSystemRoot = "%systemroot%";
    std::string expanded(text);
    // Searching a lowered copy finds the mark in any letter case. The position is then used on the
    // original, so lowering must not change the length. "%SystemRoot%usr" becomes "/usr"; a second
    // mark would stay.
    const std::size_t found = LowerAscii(text).find(kSystemRoot);
    if (found != std::string::npos)
        expanded.replace(found, kSystemRoot.size(), "/");
    return expanded;
}

} // namespace vornell
