// SPDX-License-Identifier: GPL-3.0-or-later
#include "xdg/file_launch.h"

#include "util/bytes.h"
#include "util/errors.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>

namespace vornell {

namespace {

// Turns a file name into a command and starts it. LaunchFile joins the two halves: FileCommand
// picks the command, from an application's template or from the file itself, and RunCommand checks
// its length and hands it to the starter. A command carries two forms that must change together: a
// text that is shown and measured, and an argument vector that is run, so quoting in the text has
// no effect on the program. Name resolution and the existence check stand outside this path; a
// caller that needs them runs them first.
constexpr std::size_t kMaxCommandLength = 250;

bool Exists(const std::string& path)
{
    // lstat does not follow links, so a symbolic link whose target is gone still counts as
    // existing and its step is kept as written.
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

std::string CurrentDirectory()
{
    std::string buffer(PATH_MAX, '\0');
    if (!getcwd(buffer.data(), buffer.size()))
        return "/";
    // The buffer was filled with zeros up to PATH_MAX; without the cut, later steps would be
    // appended behind them.
    buffer.resize(buffer.find('\0'));
    return buffer;
}

// The entry of folder whose name equals step ignoring ASCII case; none when there is none.
std::optional<std::string> EntryIgnoringCase(const std::string& folder, const std::string& step)
{
    // An empty folder stands for the root, since an absolute name starts resolving from an empty
    // string.
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(
        opendir(folder.empty() ? "/" : folder.c_str()), closedir);
    if (!dir)
        return std::nullopt;
    const std::string wanted = LowerAscii(step);
    std::optional<std::string> best;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        // readdir gives entries in no fixed order, so the smallest name is kept to make the result
        // repeatable: for "readme", "README" wins over "Readme".
        if (LowerAscii(name) == wanted && (!best || name < *best))
            best = std::string(name);
    }
    return best;
}

// The displayed form of one argument of a template: quoted as a desktop entry's Exec line would
// quote it when it holds blanks or characters a command line treats specially.
std::string ShownArgument(const std::string& argument)
{
    static constexpr std::string_view kSpecial = " \t\n\"'\\><~|&;$*?#()`";
    // An empty argument is quoted too, or it would vanish from the shown line.
    if (!argument.empty() && argument.find_first_of(kSpecial) == std::string::npos)
        return argument;
    std::string shown = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            shown.push_back('\\');
        shown.push_back(c);
    }
    shown.push_back('"');
    return shown;
}

std::string ShownTemplate(const TCommandArguments& commandTemplate)
{
    std::string text;
    for (const std::string& argument : commandTemplate) {
        if (!text.empty())
            text.push_back(' ');
        text.append(ShownArgument(argument));
    }
    return text;
}

std::string FileExtension(const std::string& fileName)
{
    // Only the name's own dot counts, not one in a folder's name.
    const std::size_t slash = fileName.rfind('/');
    // The last dot counts: "a.tar.gz" gives ".gz", "/a.b/c" gives nothing, and ".profile" gives
    // its whole name.
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return fileName.substr(dot);
}

} // namespace

std::string ResolveFileNameIgnoringCase(std::string_view name)
{
    if (name.empty())
        return {};
    std::string resolved = name.front() == '/' ? std::string() : CurrentDirectory();
    std::size_t start = 0;
    while (start < name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string step(name.substr(start, end - start));
        start = end + 1;
        if (step.empty())
            continue;
        const std::string folder = resolved;
        if (!resolved.ends_with('/'))
            resolved.push_back('/');
        if (step == "." || step == ".." || Exists(resolved + step)) {
            resolved.append(step);
        } else {
            const std::optional<std::string> entry = EntryIgnoringCase(folder, step);
            // Once a step matches nothing, the folders below it cannot be opened, so the later
            // steps stay as written as well.
            resolved.append(entry ? *entry : step);
        }
    }
    // A final "/" names a folder; it stays so that no file is taken for it.
    if (name.back() == '/' && !resolved.ends_with('/'))
        resolved.push_back('/');
    return resolved.empty() ? "/" : resolved;
}

bool IsExistingFile(const std::string& fileName)
{
    struct stat status;
    return stat(fileName.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

TCommandLine CommandFromTemplate(
    const TCommandArguments& commandTemplate, const std::string& fileName)
{
    static constexpr std::string_view kFile = "%1";
    TCommandLine command { ShownTemplate(commandTemplate), commandTemplate };
    // With the template { "vi", "%1" } and the file "/a b", the text becomes "vi /a b" while the
    // arguments stay two: "vi" and "/a b".
    const auto holder = std::find_if(command.Arguments.begin(), command.Arguments.end(),
        [](const std::string& argument) { return argument.find(kFile) != std::string::npos; });
    if (holder == command.Arguments.end()) {
        command.Text += " \"" + fileName + "\"";
        command.Arguments.push_back(fileName);
    } else {
        // The first "%1" of the text is the first one of the arguments: quoting adds no "%".
        command.Text.replace(command.Text.find(kFile), kFile.size(), fileName);
        holder->replace(holder->find(kFile), kFile.size(), fileName);
    }
    return command;
}

TCommandLine FileCommand(
    const std::string& fileName, std::string_view extension, const TXdgDirs& dirs)
{
    const std::string kind
        = LowerAscii(Trim(IsBlank(extension) ? FileExtension(fileName) : extension));
    // These kinds skip the lookup, so an association for them has no effect.
    if (kind != ".exe" && kind != ".com" && kind != ".bat")
        if (const std::optional<TCommandArguments> found = FindAssociatedCommand(kind, dirs))
            return CommandFromTemplate(*found, fileName);
    return { fileName, { fileName } };
}

void RunCommand(const TCommandLine& command, ICommandStarter& starter)
{
    // The size is counted in bytes: 250 passes, 251 throws, and nothing has been started by then.
    if (command.Text.size() > kMaxCommandLength)
        throw EVornellError("CommandLine too long\r" + command.Text);
    if (!command.Arguments.empty())
        starter.StartDetached(command.Arguments);
}

void LaunchFile(const std::string& fileName, std::string_view extension, const TXdgDirs& dirs,
    ICommandStarter& starter)
{
    RunCommand(FileCommand(fileName, extension, dirs), starter);
}

} // namespace vornell
