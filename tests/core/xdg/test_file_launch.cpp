// SPDX-License-Identifier: GPL-3.0-or-later
#include "test_support.h"

#include "util/errors.h"
#include "xdg/file_launch.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vornell::test {
namespace {

// Checks the way from a file name to a started command: the extension gives a MIME type, the
// mimeapps lists give that type an application, and the Exec line of its desktop entry gives the
// argument vector. The fixture builds a small desktop in a temporary folder and hands its folders
// to each lookup through Dirs. Tests add or replace files between lookups and expect the next
// lookup to see them. A recording starter takes the place of real process starts, so launches can
// be compared as vectors.
struct TRecordingStarter : ICommandStarter
{
    // One vector per start, in call order, copied so that it can be compared after the launch has
    // returned.
    std::vector<TCommandArguments> Started;
    void StartDetached(const TCommandArguments& arguments) override
    {
        Started.push_back(arguments);
    }
};

// A desktop of its own: user and system folders for the MIME database, desktop entries and
// mimeapps.list files, none of them the machine's.
class DesktopApps : public testing::Test
{
protected:
    DesktopApps()
    {
        Dirs.DataHome = (Root / "data-home").string();
        Dirs.DataDirs = { (Root / "data-system").string() };
        Dirs.ConfigHome = (Root / "config-home").string();
        Dirs.ConfigDirs = { (Root / "config-system").string() };
        // Each line is weight, type and pattern; the "cs" flag makes a pattern case-sensitive.
        // "*.C" outweighs "*.c" by 50 to 40, so without the flag a ".c" file would count as C++.
        Write("data-system/mime/globs2",
            "# comment\n50:text/plain:*.txt\n50:text/x-log:*.log\n50:application/x-ms-dos-"
            "executable:*.exe\n50:text/x-c++src:*.C:cs\n40:text/x-csrc:*.c\n"
            "50:application/pdf:*.pdf\n50:image/png:*.png\n50:text/html:*.html\n");
        // The kind comes first, then the type it belongs to: a log file is also plain text.
        Write("data-system/mime/subclasses", "text/x-log text/plain\n");
        // The alias comes first, then the real name, so a list may name either one for a PDF.
        Write("data-system/mime/aliases", "application/x-pdf application/pdf\n");
        Entry("data-system", "editor.desktop", "editor --new-window %F");
        Entry("data-system", "wine.desktop", "wine start /unix %f");
        Entry("data-system", "spaced.desktop", "\"/opt/My App/run\" -x");
        // The entry for programs is there to be passed over: files with ".exe" start themselves
        // although wine.desktop is their default.
        Write("config-system/mimeapps.list",
            "[Default Applications]\ntext/plain=editor.desktop\n"
            "application/x-ms-dos-executable=wine.desktop\n");
    }

    void Write(const std::string& relative, const std::string& text)
    {
        // Creates the folders of ids such as "kde/reader.desktop" too; folders that already exist
        // are no error.
        std::filesystem::create_directories((Root / relative).parent_path());
        WriteBytes(Root / relative, text);
    }

    void Entry(const std::string& dataDir, const std::string& id, const std::string& exec,
        const std::string& more = "")
    {
        // The extra lines come last and so fall into the same [Desktop Entry] group, which lets a
        // test add keys such as Hidden or MimeType.
        Write(dataDir + "/applications/" + id,
            "[Desktop Entry]\nType=Application\nName=App " + id + "\nExec=" + exec + "\n" + more);
    }

    // The command for a file of that extension, as "text | argument | argument ...".
    std::string Command(const std::string& extension, const std::string& file = "/d/f")
    {
        // The empty second argument leaves the type to the file name's own extension.
        const TCommandLine command = FileCommand(file + extension, "", Dirs);
        std::string shown = command.Text;
        for (const std::string& argument : command.Arguments)
            shown += " | " + argument;
        return shown;
    }

    TTempDir Root;
    // Stands in for the environment in the lookups; a test may change it midway, as with
    // CurrentDesktops.
    TXdgDirs Dirs;
};

TEST_F(DesktopApps, FileTypesComeFromTheGlobs)
{
    EXPECT_EQ(MimeTypeOfExtension(".txt", Dirs), "text/plain");
    EXPECT_EQ(MimeTypeOfExtension(".TXT", Dirs), "text/plain");
    EXPECT_EQ(MimeTypeOfExtension(".c", Dirs), "text/x-csrc"); // "*.C" is case-sensitive
    EXPECT_EQ(MimeTypeOfExtension(".nothing", Dirs), "");
    EXPECT_EQ(MimeTypeOfExtension("", Dirs), "");
    // The user's database weighs in and may take a type's patterns away.
    Write("data-home/mime/globs2", "80:text/x-notes:*.txt\n50:text/html:__NOGLOBS__\n");
    // Weight 80 in the user's file beats 50 in the system's for the same pattern.
    EXPECT_EQ(MimeTypeOfExtension(".txt", Dirs), "text/x-notes");
    // __NOGLOBS__ drops the "*.html" pattern that the system's database gave the type.
    EXPECT_EQ(MimeTypeOfExtension(".html", Dirs), "");
}

TEST_F(DesktopApps, TheDefaultApplicationGivesTheTemplate)
{
    // The file code stands as "%1"; the file is one argument whatever it holds.
    EXPECT_EQ(Command(".txt", "/d/my notes; \"rm -rf\" $HOME"),
        "editor --new-window /d/my notes; \"rm -rf\" $HOME.txt | editor | --new-window | "
        "/d/my notes; \"rm -rf\" $HOME.txt");
    // Without a file code the file is added in quotes.
    Write("config-home/mimeapps.list", "[Default Applications]\ntext/plain=spaced.desktop;\n");
    // The user's list now overrides the editor set in the system's. Quotes appear around the file
    // in the command text, while the argument holds the bare name.
    EXPECT_EQ(Command(".txt", "/d/a b"),
        "\"/opt/My App/run\" -x \"/d/a b.txt\" | /opt/My App/run | -x | /d/a b.txt");
    // No type, or a type without an application: the file is started itself.
    EXPECT_EQ(Command(".nothing"), "/d/f.nothing | /d/f.nothing");
    // Here the type is known, image/png, but no list, cache or entry names an application for it
    // yet.
    EXPECT_EQ(Command(".png"), "/d/f.png | /d/f.png");
    EXPECT_EQ(Command(""), "/d/f | /d/f");
    // Only the name's own dot makes an extension.
    EXPECT_EQ(Command("", "/d/notes.txt/readme"), "/d/notes.txt/readme | /d/notes.txt/readme");
}

TEST_F(DesktopApps, ProgramsAndBatchFilesAreStartedThemselves)
{
    // ".exe" has a type and a default application, ".COM" has no pattern at all; both are started
    // directly, whatever the case of the extension.
    for (const char* extension : { ".exe", ".COM", ".bat" }) {
        SCOPED_TRACE(extension);
        const std::string file = std::string("/d/f") + extension;
        EXPECT_EQ(Command(extension), file + " | " + file);
    }
    // A given extension counts over the name's own.
    EXPECT_EQ(FileCommand("/d/f.txt", " .EXE ", Dirs).Arguments, TCommandArguments { "/d/f.txt" });
    // Taken as text because of the given extension, the program file is opened in the editor
    // instead of being run.
    EXPECT_EQ(FileCommand("/d/f.exe", ".txt", Dirs).Arguments,
        (TCommandArguments { "editor", "--new-window", "/d/f.exe" }));
}

TEST_F(DesktopApps, MimeappsListsCountInTheirStandardOrder)
{
    Entry("data-system", "viewer.desktop", "viewer %u");
    Entry("data-system", "gnome-viewer.desktop", "gnome-viewer %u");
    Entry("data-home", "mine.desktop", "mine %f");
    Entry("data-system", "cached.desktop", "cached %f");

    // A default whose application is not installed gives way to the next one listed.
    Write("data-system/applications/mimeapps.list",
        "[Default Applications]\napplication/pdf=missing.desktop;viewer.desktop\n");
    // missing.desktop has no entry in either data folder, so the search goes on to viewer.desktop.
    EXPECT_EQ(Command(".pdf"), "viewer /d/f.pdf | viewer | /d/f.pdf");
    // The user's configuration comes before the system's, the desktop's own list before both.
    Write("config-home/mimeapps.list", "[Default Applications]\napplication/x-pdf=mine.desktop\n");
    // The list names the alias application/x-pdf, yet it applies to a file whose type is
    // application/pdf.
    EXPECT_EQ(Command(".pdf"), "mine /d/f.pdf | mine | /d/f.pdf");
    Dirs.CurrentDesktops = { "gnome" };
    Write("config-home/gnome-mimeapps.list",
        "[Default Applications]\napplication/pdf=gnome-viewer.desktop\n");
    // The user's general list still names mine.desktop, so this result shows the desktop's own
    // list being read first.
    EXPECT_EQ(Command(".pdf"), "gnome-viewer /d/f.pdf | gnome-viewer | /d/f.pdf");

    // Without a default: the added associations, then the installed applications' cache, less
    // what is removed.
    Write("data-system/applications/mimeinfo.cache", "[MIME Cache]\nimage/png=cached.desktop;\n");
    EXPECT_EQ(Command(".png"), "cached /d/f.png | cached | /d/f.png");
    Write("config-home/mimeapps.list", "[Removed Associations]\nimage/png=cached.desktop\n");
    // The cache still offers cached.desktop; the removal in the user's list is enough to leave the
    // type without an application.
    EXPECT_EQ(Command(".png"), "/d/f.png | /d/f.png");
    Write("config-home/mimeapps.list", "[Added Associations]\nimage/png=mine.desktop;\n");
    // The cache again offers cached.desktop, as the list no longer removes it, but an added
    // association comes first.
    EXPECT_EQ(Command(".png"), "mine /d/f.png | mine | /d/f.png");

    // A type without an application of its own opens with that of the type it is a kind of.
    EXPECT_EQ(Command(".log"), "editor --new-window /d/f.log | editor | --new-window | /d/f.log");
}

TEST_F(DesktopApps, DesktopEntriesAreFoundAndChecked)
{
    Write("config-home/mimeapps.list",
        "[Default Applications]\napplication/pdf=kde-reader.desktop\ntext/html=browser.desktop;"
        "\nimage/png=folder.desktop;\n");
    // An id with dashes may live in a subfolder.
    Entry("data-system", "kde/reader.desktop", "reader %U");
    // No file is called kde-reader.desktop; the dash is taken as a folder separator and
    // kde/reader.desktop is found.
    EXPECT_EQ(Command(".pdf"), "reader /d/f.pdf | reader | /d/f.pdf");
    // The user's entry of the same id hides the system's one.
    Entry("data-system", "browser.desktop", "browser %u");
    EXPECT_EQ(Command(".html"), "browser /d/f.html | browser | /d/f.html");
    Entry("data-home", "browser.desktop", "browser %u", "Hidden=true\n");
    // The hidden entry does not give way to the system's entry of that id. It counts as not
    // installed, and the file is started itself.
    EXPECT_EQ(Command(".html"), "/d/f.html | /d/f.html");
    // A program for the terminal runs in one.
    Entry("data-home", "browser.desktop", "lynx %u", "Terminal=true\n");
    // The terminal and its "-e" become separate arguments ahead of the program's own.
    EXPECT_EQ(Command(".html"),
        "x-terminal-emulator -e lynx /d/f.html | x-terminal-emulator | -e | lynx | /d/f.html");
    // Only applications start files.
    Write("data-system/applications/folder.desktop",
        "[Desktop Entry]\nType=Link\nURL=file:///\nExec=bad %f\n");
    // folder.desktop has an Exec line, but its Type is Link, so it is passed over.
    EXPECT_EQ(Command(".png"), "/d/f.png | /d/f.png");
}

TEST_F(DesktopApps, WithoutACacheTheEntriesSayWhatTheyOpen)
{
    Entry("data-system", "kde/paint.desktop", "paint %f", "MimeType=image/gif;image/png;\n");
    // No mimeinfo.cache was written here, so the type is found through the entry's own MimeType
    // line.
    EXPECT_EQ(Command(".png"), "paint /d/f.png | paint | /d/f.png");
    // The entry in the kde subfolder is removed under its id, with a dash for the slash.
    Write("config-home/mimeapps.list", "[Removed Associations]\nimage/png=kde-paint.desktop\n");
    EXPECT_EQ(Command(".png"), "/d/f.png | /d/f.png");
}

TEST(ExecLines, SplitAndExpandAsTheDesktopEntryRulesSay)
{
    struct TCase
    {
        const char* Exec;
        // "%1" marks the place of the file, whichever of %f, %F, %u and %U the Exec line used.
        TCommandArguments Expected;
    };
    // A second file code is dropped, so "app %f %F" takes the file once. %i turns into two
    // arguments, "--icon" and the icon name, while the outdated %d disappears. A quoted empty
    // string stays as an empty argument. Inside quotes a backslash escapes a quote, a dollar sign,
    // a backslash or a backquote.
    const TCase cases[] = {
        { "app %f", { "app", "%1" } },
        { "  app   --x  %U ", { "app", "--x", "%1" } },
        { "app --file=%u", { "app", "--file=%1" } },
        { "app %f %F", { "app", "%1" } },
        { "\"/opt/A B/app\" \"a \\\"b\\\" \\$c \\\\d \\`e\" %f",
            { "/opt/A B/app", "a \"b\" $c \\d `e", "%1" } },
        { "app \"\" %f", { "app", "", "%1" } },
        { "app %i %c %k %d 100%%", { "app", "--icon", "icon", "Name", "/a/app.desktop", "100%" } },
        { "app", { "app" } },
        { "", {} },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Exec);
        EXPECT_EQ(ExecLineArguments(c.Exec, "Name", "icon", "/a/app.desktop"), c.Expected);
    }
    // Without an icon, %i vanishes as a whole and leaves neither "--icon" nor an empty argument
    // behind.
    EXPECT_EQ(ExecLineArguments("app %i %f"), (TCommandArguments { "app", "%1" }));
}

TEST_F(DesktopApps, SystemRootStandsForTheRootFolder)
{
    // The marker becomes a single slash, so "bin" follows it directly; a spelling in other
    // capitals is left alone.
    EXPECT_EQ(ExpandSystemRoot("%SystemRoot%bin %systemroot%"), "/bin %systemroot%");
    EXPECT_EQ(ExpandSystemRoot("Plain Text"), "Plain Text");
    // In an Exec line a literal percent sign is written twice.
    Entry("data-home", "root.desktop", "%%SystemRoot%%usr/bin/Viewer %f");
    Write("config-home/mimeapps.list", "[Default Applications]\nimage/png=root.desktop\n");
    // The order matters: the Exec rules first turn each "%%" into "%", and only then is
    // "%SystemRoot%usr" recognised and made into "/usr".
    EXPECT_EQ(Command(".png"), "/usr/bin/Viewer /d/f.png | /usr/bin/Viewer | /d/f.png");
}

TEST_F(DesktopApps, TheLookupFollowsTheEnvironment)
{
    Write("config-home/mimeapps.list", "[Default Applications]\ntext/plain=home.desktop\n");
    Entry("data-home", "home.desktop", "home-editor %f");
    const TScopedEnvironment dataHome("XDG_DATA_HOME", Dirs.DataHome);
    // The relative folder must be dropped, leaving the one absolute folder that is compared below.
    const TScopedEnvironment dataDirs("XDG_DATA_DIRS", "relative/ignored:" + Dirs.DataDirs[0]);
    const TScopedEnvironment configHome("XDG_CONFIG_HOME", Dirs.ConfigHome);
    const TScopedEnvironment configDirs("XDG_CONFIG_DIRS", Dirs.ConfigDirs[0]);
    // Split at the colon and lowered, in keeping with list names such as gnome-mimeapps.list.
    const TScopedEnvironment desktop("XDG_CURRENT_DESKTOP", "X-Test:GNOME");
    const TXdgDirs fromEnvironment = TXdgDirs::FromEnvironment();
    EXPECT_EQ(fromEnvironment.DataDirs, Dirs.DataDirs);
    EXPECT_EQ(fromEnvironment.CurrentDesktops, (std::vector<std::string> { "x-test", "gnome" }));
    // The lookup by extension returns a template with "%1", as no file is known at this point.
    EXPECT_EQ(FindAssociatedCommand(".txt", fromEnvironment),
        (TCommandArguments { "home-editor", "%1" }));
    // Unset or relative, the standard folders under HOME.
    const TScopedEnvironment noDataDirs("XDG_DATA_DIRS", std::nullopt);
    const TScopedEnvironment relativeConfigHome("XDG_CONFIG_HOME", "relative");
    const TXdgDirs defaults = TXdgDirs::FromEnvironment();
    EXPECT_EQ(defaults.DataDirs, (std::vector<std::string> { "/usr/local/share", "/usr/share" }));
    // HOME must be set here, because a std::string cannot be made from the null pointer getenv
    // would return.
    EXPECT_EQ(defaults.ConfigHome, std::string(std::getenv("HOME")) + "/.config");
}

TEST_F(DesktopApps, CommandsAreStartedAsArgumentVectorsUpTo250Characters)
{
    TRecordingStarter starter;
    // The blank and the semicolon stay inside one argument, since no shell reads the command.
    LaunchFile("/d/report; rm x.txt", "", Dirs, starter);
    LaunchFile("/d/tool.bat", "", Dirs, starter);
    LaunchFile("/d/data.unknown", "", Dirs, starter);
    ASSERT_EQ(starter.Started.size(), 3u);
    EXPECT_EQ(starter.Started[0],
        (TCommandArguments { "editor", "--new-window", "/d/report; rm x.txt" }));
    EXPECT_EQ(starter.Started[1], TCommandArguments { "/d/tool.bat" });
    EXPECT_EQ(starter.Started[2], TCommandArguments { "/d/data.unknown" });

    // "editor --new-window " is 20 characters.
    const std::string name230 = "/" + std::string(225, 'n') + ".txt";
    // Emptied so that the counts below concern the length limit alone.
    starter.Started.clear();
    // The name has 1 + 225 + 4 = 230 characters, which with the 20 before it makes exactly 250,
    // still allowed.
    LaunchFile(name230, "", Dirs, starter);
    ASSERT_EQ(starter.Started.size(), 1u);
    const std::string name231 = "/" + std::string(226, 'n') + ".txt";
    try {
        // One more character makes 251, and the launch must throw before it reaches the starter.
        LaunchFile(name231, "", Dirs, starter);
        FAIL() << "a command of 251 characters was run";
    } catch (const EVornellError& e) {
        // The message and the whole command text are joined by a carriage return.
        EXPECT_EQ(std::string(e.what()), "CommandLine too long\reditor --new-window " + name231);
    }
    // Still the one start from the allowed name.
    EXPECT_EQ(starter.Started.size(), 1u);
}

TEST(FileNames, LoweredNamesFindTheFileWithItsCapitals)
{
    TTempDir dir;
    std::filesystem::create_directories(dir / "Docs" / "Old");
    WriteBytes(dir / "Docs" / "Old" / "Plan.TXT", "x");
    WriteBytes(dir / "Docs" / "twin.txt", "x");
    // Two names that differ in case alone, so the test needs a file system that tells them apart.
    WriteBytes(dir / "Docs" / "TWIN.txt", "x");
    const std::string base = dir.path().string();
    // The whole path is lowered, the temporary folder included, so each part has to be matched on
    // its own from the root down.
    EXPECT_EQ(ResolveFileNameIgnoringCase(LowerAscii(base) + "/docs/old/plan.txt"),
        base + "/Docs/Old/Plan.TXT");
    // An exact name wins; among others the first in byte order.
    EXPECT_EQ(ResolveFileNameIgnoringCase(base + "/Docs/twin.txt"), base + "/Docs/twin.txt");
    // Neither file is spelled "Twin.txt"; "TWIN.txt" wins because "W" sorts before "w".
    EXPECT_EQ(ResolveFileNameIgnoringCase(base + "/docs/Twin.txt"), base + "/Docs/TWIN.txt");
    // What matches nothing stays as written.
    EXPECT_EQ(
        ResolveFileNameIgnoringCase(base + "/docs/none/plan.txt"), base + "/Docs/none/plan.txt");
    // The doubled slash shrinks to one, but "." and ".." are kept as written and the parts after
    // them are still matched.
    EXPECT_EQ(ResolveFileNameIgnoringCase(base + "//docs/./old/../old/plan.txt"),
        base + "/Docs/./Old/../Old/Plan.TXT");
    EXPECT_EQ(ResolveFileNameIgnoringCase("/"), "/");
    EXPECT_EQ(ResolveFileNameIgnoringCase(""), "");
    EXPECT_TRUE(IsExistingFile(base + "/Docs/Old/Plan.TXT"));
    // A folder exists but does not count as a file.
    EXPECT_FALSE(IsExistingFile(base + "/Docs/Old"));
}

} // namespace
} // namespace vornell::test
