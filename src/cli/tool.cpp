// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/tool.h"

#include "tree/detached_view.h"
#include "tree/notebook_search.h"
#include "tree/recovery.h"
#include "tree/tree.h"
#include "tree/versions.h"
#include "util/encoding.h"
#include "util/errors.h"
#include "util/file_names.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace vornell {

namespace {

constexpr const char* kUsage = "usage: vornell-tool COMMAND ARGS\n"
                               "  tree IN\n"
                               "  save IN OUT\n"
                               "  import-tree IN TREE OUT [--node PATH]\n"
                               "  export-text IN OUT [--node PATH]\n"
                               "  export-html IN OUT [--node PATH]\n"
                               "  import-csv IN CSV OUT [--node PATH]\n"
                               "  import-text IN OUT FILE... [--node PATH]\n"
                               "  stats IN [--node PATH]\n"
                               "  search IN TEXT [--mode N] [--case] [--node PATH]\n"
                               "  grep IN PATTERN [FIND OPTIONS]\n"
                               "  replace IN OUT PATTERN REPLACEMENT [FIND OPTIONS]\n"
                               "  recover\n"
                               "  versions FILE\n"
                               "  restore FILE VERSION-PATH\n"
                               "FIND OPTIONS: --regex --word --case --titles|--articles"
                               " --node PATH\n";

struct TCommandLine
{
    std::string Command;
    std::vector<std::string> Args;
    std::optional<std::string> NodePath;
    // search
    std::optional<int> Mode;
    bool CaseSensitive = false;
    // grep and replace
    TFindOptions Find;
};

struct TCommandShape
{
    std::size_t ArgCount;
    const char* Needs; // the arguments, for a usage error
    bool TakesNode = false;
    bool MoreArgs = false; // ArgCount is the least number of arguments
    bool TakesSearchOptions = false; // --mode N and --case
    bool TakesFindOptions = false; // --regex, --word, --case, --titles and --articles
};

const std::map<std::string, TCommandShape> kCommands = {
    { "tree", { .ArgCount = 1, .Needs = "IN" } },
    { "save", { .ArgCount = 2, .Needs = "IN and OUT" } },
    { "import-tree", { .ArgCount = 3, .Needs = "IN, TREE and OUT", .TakesNode = true } },
    { "export-text", { .ArgCount = 2, .Needs = "IN and OUT", .TakesNode = true } },
    { "export-html", { .ArgCount = 2, .Needs = "IN and OUT", .TakesNode = true } },
    { "import-csv", { .ArgCount = 3, .Needs = "IN, CSV and OUT", .TakesNode = true } },
    { "import-text",
        { .ArgCount = 3,
            .Needs = "IN, OUT and at least one FILE",
            .TakesNode = true,
            .MoreArgs = true } },
    { "stats", { .ArgCount = 1, .Needs = "IN", .TakesNode = true } },
    { "search",
        { .ArgCount = 2, .Needs = "IN and TEXT", .TakesNode = true, .TakesSearchOptions = true } },
    { "grep",
        { .ArgCount = 2, .Needs = "IN and PATTERN", .TakesNode = true, .TakesFindOptions = true } },
    { "replace",
        { .ArgCount = 4,
            .Needs = "IN, OUT, PATTERN and REPLACEMENT",
            .TakesNode = true,
            .TakesFindOptions = true } },
    { "recover", { .ArgCount = 0, .Needs = "" } },
    { "versions", { .ArgCount = 1, .Needs = "FILE" } },
    { "restore", { .ArgCount = 2, .Needs = "FILE and VERSION-PATH" } },
};

// grep's exit status when nothing matched; an error is 2 there, as it is for grep.
constexpr int kNothingMatched = 1;

// A command line that does not fit: what was wrong, printed before the usage.
class EUsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A search mode: one decimal digit 0 to 6.
std::optional<int> ParseSearchMode(std::string_view text)
{
    // The size test comes first, so an empty text never has its first character read; "12" is
    // refused as well.
    if (text.size() != 1 || text[0] < '0' || text[0] > '6')
        return std::nullopt;
    return text[0] - '0';
}

TCommandLine ParseCommandLine(int argc, const char* const* argv)
{
    if (argc < 2)
        throw EUsageError("no command given");
    TCommandLine line;
    line.Command = argv[1];
    const auto found = kCommands.find(line.Command);
    if (found == kCommands.end())
        throw EUsageError("unknown command '" + line.Command + "'");
    const TCommandShape& shape = found->second;
    const auto refuseTwice = [](bool given, const std::string& option) {
        if (given)
            throw EUsageError(option + " is given twice");
    };
    bool titlesOnly = false;
    bool articlesOnly = false;
    const std::map<std::string, bool*> findFlags = {
        { "--regex", &line.Find.RegularExpression },
        { "--word", &line.Find.WholeWords },
        { "--titles", &titlesOnly },
        { "--articles", &articlesOnly },
    };
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool searchOption = arg == "--mode" || (arg == "--case" && !shape.TakesFindOptions);
        const auto findFlag = findFlags.find(arg);
        const bool findOption = findFlag != findFlags.end();
        if ((arg == "--node" && !shape.TakesNode) || (searchOption && !shape.TakesSearchOptions)
            || (findOption && !shape.TakesFindOptions))
            throw EUsageError(line.Command + " does not take " + arg);
        if (findOption) {
            refuseTwice(*findFlag->second, arg);
            *findFlag->second = true;
        } else if (arg == "--node") {
            refuseTwice(line.NodePath.has_value(), arg);
            if (i + 1 >= argc)
                throw EUsageError("--node needs a PATH");
            line.NodePath = argv[++i];
        } else if (arg == "--mode") {
            refuseTwice(line.Mode.has_value(), arg);
            line.Mode = i + 1 < argc ? ParseSearchMode(argv[++i]) : std::nullopt;
            if (!line.Mode)
                throw EUsageError("--mode must be 0 to 6");
        } else if (arg == "--case") {
            refuseTwice(line.CaseSensitive, arg);
            line.CaseSensitive = true;
            line.Find.MatchCase = true;
        } else if (arg.starts_with("--")) {
            throw EUsageError("unknown option '" + arg + "'");
        } else {
            line.Args.push_back(arg);
        }
    }
    if (line.Args.size() < shape.ArgCount)
        throw EUsageError(line.Command + " needs " + shape.Needs);
    if (!shape.MoreArgs && line.Args.size() > shape.ArgCount)
        throw EUsageError("unexpected argument '" + line.Args[shape.ArgCount] + "'");
    if (titlesOnly && articlesOnly)
        throw EUsageError("--titles and --articles exclude each other");
    line.Find.Fields = titlesOnly ? TFindFields::Titles
        : articlesOnly            ? TFindFields::Articles
                                  : TFindFields::TitlesAndArticles;
    // The replacement goes into the document as it is; it must be text.
    if (line.Command == "replace" && !IsValidUtf8(line.Args[3]))
        throw EUsageError("REPLACEMENT is not valid UTF-8");
    return line;
}

// Runs one step on a file named on the command line; its error names the file as it was given.
template <typename TStep> void OnFile(const std::string& path, TStep step)
{
    try {
        step();
    } catch (const EVornellError& error) {
        throw EVornellError(path + ": " + error.what());
    }
}

// Keeps a field free of raw tabs and line ends, so that one node stays on one line of PrintTree's
// output. The backslash is doubled to keep the escapes unambiguous.
void AppendEscaped(std::string& out, std::string_view bytes)
{
    static const char kHex[] = "0123456789abcdef";
    for (const char c : bytes) {
        // Where char is signed, a byte from 128 up would be negative, pass the test for control
        // characters and index kHex below its start. As unsigned it goes through unchanged, which
        // keeps UTF-8 text intact.
        const auto b = static_cast<unsigned char>(c);
        switch (b) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (b < 32 || b == 127) {
                out += "\\x";
                // Byte 27 gives 27 >> 4 = 1 and 27 & 15 = 11, written as \x1b.
                out += kHex[b >> 4];
                out += kHex[b & 15];
            } else {
                out += c;
            }
        }
    }
}

void PrintTree(const TTree& tree, std::ostream& out)
{
    std::string buffer;
    for (const TTreeNode* node = tree.Items().GetFirstNode(); node; node = node->GetNext()) {
        buffer += std::to_string(node->Level());
        buffer += '\t';
        AppendEscaped(buffer, node->Text());
        buffer += '\t';
        AppendEscaped(buffer, tree.GetArticleText(node));
        buffer += '\n';
        // Handing the text over in pieces of about 1 MiB bounds the memory a large tree needs. A
        // failed stream ends the walk early, and its state is left for RunTool to report.
        if (buffer.size() >= (1 << 20)) {
            out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            buffer.clear();
            if (!out)
                return;
        }
    }
    out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
}

// One line per match: the found node's path, TAB, the 1-based article position or 0 for a title.
void PrintSearch(TTree& tree, const TCommandLine& line, TTreeNode* selected, std::ostream& out)
{
    TTreeSearchRecord search;
    search.SearchType = static_cast<std::uint8_t>(line.Mode.value_or(SubtreeNodeTitles));
    // The terminal writes UTF-8: a text the document's encoding cannot hold matches nothing.
    search.SearchText = Utf8ToEncoding(line.Args[1], tree.Encoding).value_or(std::string());
    search.CaseSensitive = line.CaseSensitive;
    tree.View().Select(selected);
    std::string buffer;
    SearchToEnd(tree, search, [&](const TTreeNode* node, std::int64_t pos) {
        buffer += tree.GetNodePath(node);
        buffer += '\t';
        buffer += std::to_string(pos);
        buffer += '\n';
        if (buffer.size() >= (1 << 20)) {
            out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            buffer.clear();
        }
    });
    out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
}

// A pattern that does not compile, given on the command line: an error of its own (exit 2).
class EPatternError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

TFindPattern CompilePattern(const TCommandLine& line)
{
    try {
        return TFindPattern(line.Args[line.Command == "grep" ? 1 : 2], line.Find);
    } catch (const EVornellError& error) {
        throw EPatternError(error.what());
    }
}

TFindScope ScopeOf(TTreeNode* node, const TCommandLine& line)
{
    return line.NodePath ? TFindScope { node, false } : TFindScope {};
}

// One line per match: the node's path, TAB, the line (0 for a title), TAB, the whole line (the
// whole title), both escaped as tree escapes. Answers whether anything matched.
bool PrintGrep(const TTree& tree, const TCommandLine& line, TTreeNode* node, std::ostream& out)
{
    const TFindPattern pattern = CompilePattern(line);
    TFindMatcher matcher(pattern);
    std::string buffer;
    bool matched = false;
    const TTreeNode* pathOf = nullptr;
    std::string path;
    try {
        FindInScope(tree, matcher, ScopeOf(node, line), [&](const TNodeMatch& match) {
            matched = true;
            if (match.Node != pathOf) {
                path.clear();
                AppendEscaped(path, tree.GetNodePath(match.Node));
                pathOf = match.Node;
            }
            buffer += path;
            buffer += '\t';
            buffer += std::to_string(match.Line);
            buffer += '\t';
            if (match.Field == TFindField::Title) {
                AppendEscaped(buffer, match.Node->Text());
            } else {
                const std::string_view article = tree.GetArticleText(match.Node);
                const auto [first, last] = LineAround(article, match.Start);
                AppendEscaped(buffer, article.substr(first, last - first));
            }
            buffer += '\n';
            if (buffer.size() >= (1 << 20)) {
                out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
                buffer.clear();
            }
            return static_cast<bool>(out);
        });
    } catch (const EVornellError& error) {
        // What was found before the pattern gave up is printed.
        out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        throw EPatternError(error.what());
    }
    out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    return matched;
}

// The document of one run, opened as the desktop program opens a tree file.
class TDocument
{
public:
    TDocument()
        : Tree(Nodes, View)
    {
    }
    // Tree is constructed from Nodes and View, so it must stay declared after them; it is then
    // also destroyed before them.
    TTreeNodes Nodes;
    TDetachedView View;
    TTree Tree;

    TTreeNode* NodeAt(const std::optional<std::string>& path)
    {
        if (!path)
            return Nodes.GetFirstNode();
        // A path the document's encoding cannot hold names no node.
        const std::optional<std::string> inDocument = Utf8ToEncoding(*path, Tree.Encoding);
        TTreeNode* node = inDocument ? Tree.FindNodeByPath(nullptr, *inDocument) : nullptr;
        if (!node)
            throw EVornellError("Node not found");
        return node;
    }

    // Writes the whole document to path as Save does, keeping the bytes it replaces as an
    // earlier version; a version that cannot be kept is said on err and fails nothing.
    void Save(const std::string& path, std::ostream& err)
    {
        OnFile(path, [&] {
            const TVersionedSave saved = SaveKeepingVersion(
                Tree, path, Nodes.GetFirstNode(), VersionsDirectory(), NowNs());
            if (!saved.VersionError.empty())
                err << "earlier version of " << path << " not kept: " << saved.VersionError << '\n';
        });
    }
};

// export-text, export-html, import-csv, import-text and stats, on the opened document.
void RunImportExport(const TCommandLine& line, TDocument& doc, std::ostream& out, std::ostream& err)
{
    const auto& args = line.Args;
    TTreeNode* node = doc.NodeAt(line.NodePath);
    if (line.Command == "export-text" || line.Command == "export-html") {
        OnFile(args[1], [&] {
            doc.Tree.ExportSubtree(args[1], node,
                line.Command == "export-text" ? TExportKind::TextLayout : TExportKind::HtmlPage);
        });
    } else if (line.Command == "import-csv") {
        OnFile(args[1], [&] { doc.Tree.ImportCommaSeparated(args[1], node); });
        doc.Save(args[2], err);
    } else if (line.Command == "import-text") {
        for (std::size_t i = 2; i < args.size(); ++i)
            OnFile(args[i], [&] { doc.Tree.ImportTextFileAsNode(args[i], node); });
        doc.Save(args[1], err);
    } else if (line.Command == "stats") {
        std::int64_t nodes = 0;
        std::int64_t characters = 0;
        doc.Tree.CountSubtree(node, nodes, characters);
        std::string text = SubtreeStatisticsText(node->Text(), nodes, characters);
        std::replace(text.begin(), text.end(), '\r', '\n');
        text += '\n';
        // Standard output is checked like any file: a full disk is an error.
        errno = 0;
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        if (!out)
            ThrowIoError(errno ? errno : EIO);
    }
}

void WriteChecked(std::ostream& out, const std::string& text)
{
    // Standard output is checked like any file: a full disk is an error.
    errno = 0;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out)
        ThrowIoError(errno ? errno : EIO);
}

// One line per recovery copy: the document's path, the copy's time, its node count and where it
// is. A copy that cannot be read is named on err and left as it is.
void ListRecoveryCopies(std::ostream& out, std::ostream& err)
{
    const std::string dir = RecoveryDirectory();
    std::string text;
    for (const std::string& stem : ListRecoveryStems(dir)) {
        const std::string copyPath = dir + "/" + stem + kRecoveryCopySuffix;
        std::ifstream in(dir + "/" + stem + kRecoveryRecordSuffix, std::ios::binary);
        const std::optional<TRecoveryRecord> record = ParseRecord(
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        TDocument copy;
        std::string why;
        if (!record) {
            why = "the record does not parse";
        } else {
            try {
                copy.Tree.LoadFromFile(copyPath, nullptr);
            } catch (const EVornellError& error) {
                why = error.what();
            }
        }
        if (!why.empty()) {
            err << "damaged recovery copy " << copyPath << ": " << why << '\n';
            continue;
        }
        text += record->Path.empty() ? std::string("(unnamed)") : record->Path;
        text += '\t' + FormatRecoveryTime(record->Time) + '\t' + std::to_string(copy.Nodes.Count())
            + '\t' + copyPath + '\n';
    }
    WriteChecked(out, text);
}

// One line per earlier version of the notebook at path, newest first: its time, size, node count
// ("?" for one that cannot be read) and where it is.
void ListEarlierVersions(const std::string& path, std::ostream& out)
{
    std::string text;
    for (const TVersion& version : ListVersions(VersionFolder(VersionsDirectory(), path), true)) {
        text += FormatVersionTime(version.TimeNs) + '\t' + std::to_string(version.Size) + '\t'
            + (version.Nodes < 0 ? std::string("?") : std::to_string(version.Nodes)) + '\t'
            + version.Path + '\n';
    }
    WriteChecked(out, text);
}

// Writes the earlier version back over path as Save writes the notebook it was; the file it
// replaces is kept as a version in turn.
void RestoreVersion(
    const std::string& path, const std::string& version, TDocument& doc, std::ostream& err)
{
    if (!IsVersionOf(version, path, VersionsDirectory()))
        throw EVornellError("Not an earlier version of " + path);
    OnFile(version, [&] { doc.Tree.LoadFromFile(version, nullptr); });
    doc.Nodes.SetText(doc.Nodes.GetFirstNode(), TitleFromFileName(path, doc.Tree.Encoding));
    doc.Save(path, err);
}

// Replaces, writes OUT as Save does and says how much was replaced.
void RunReplace(const TCommandLine& line, TDocument& doc, std::ostream& out, std::ostream& err)
{
    const TFindPattern pattern = CompilePattern(line);
    TFindMatcher matcher(pattern);
    TTreeNode* node = doc.NodeAt(line.NodePath);
    TReplaceResult result;
    try {
        result = ReplaceMatches(doc.Tree, matcher, ScopeOf(node, line), line.Args[3]);
    } catch (const EVornellError& error) {
        if (std::string(error.what()) == kPatternTooComplex)
            throw EPatternError(error.what());
        throw;
    }
    doc.Save(line.Args[1], err);
    std::string text = "Replaced " + std::to_string(result.Matches) + " matches in "
        + std::to_string(result.Nodes) + " nodes\n";
    if (result.ConvertedToUtf8)
        text += "The document now uses UTF-8\n";
    WriteChecked(out, text);
}

// The exit status of a run that did not fail.
int Run(const TCommandLine& line, TDocument& doc, std::ostream& out, std::ostream& err)
{
    const auto& args = line.Args;
    OnFile(args[0], [&] { doc.Tree.LoadFromFile(args[0], nullptr); });
    if (line.Command == "tree") {
        PrintTree(doc.Tree, out);
    } else if (line.Command == "save") {
        doc.Save(args[1], err);
    } else if (line.Command == "import-tree") {
        TTreeNode* node = doc.NodeAt(line.NodePath);
        OnFile(args[1], [&] { doc.Tree.LoadFromFile(args[1], node); });
        doc.Save(args[2], err);
    } else if (line.Command == "search") {
        PrintSearch(doc.Tree, line, doc.NodeAt(line.NodePath), out);
    } else if (line.Command == "grep") {
        if (!PrintGrep(doc.Tree, line, doc.NodeAt(line.NodePath), out))
            return kNothingMatched;
    } else if (line.Command == "replace") {
        RunReplace(line, doc, out, err);
    } else {
        RunImportExport(line, doc, out, err);
    }
    return 0;
}

} // namespace

namespace {

// The error number of the first failed write to out, from its TOutputBuffer; 0 when none is
// known.
int OutputError(const std::ostream& out)
{
    const auto* buffer = dynamic_cast<const TOutputBuffer*>(out.rdbuf());
    return buffer ? buffer->Error() : 0;
}

// A reader that went away (`vornell-tool tree big.qxt | head`) ends the run quietly, with the
// status of a program ended by SIGPIPE.
constexpr int kClosedPipeExit = 128 + SIGPIPE;

// --help and --version in place of the command; the commands' own options (--node, ...) come
// after it. False when the command line is left to the commands.
bool RunProgramOption(const std::string& option, std::ostream& out)
{
    if (option == "--help") {
        out << kUsage
            << "  --help | --version\n"
               "Errors print \"vornell-tool: TEXT\" (\"vornell-tool: FILE: TEXT\" when reading or "
               "writing\none file failed) to standard error and exit 1; usage errors exit 2.\n";
    } else if (option == "--version") {
        out << "vornell-tool " VORNELL_VERSION "\n";
    } else if (option.starts_with("--")) {
        throw EUsageError("unknown option '" + option + "'");
    } else {
        return false;
    }
    return true;
}

} // namespace

int RunTool(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    std::optional<TCommandLine> line;
    try {
        if (argc < 2 || !RunProgramOption(argv[1], out))
            line = ParseCommandLine(argc, argv);
    } catch (const EUsageError& error) {
        err << "vornell-tool: " << error.what() << '\n' << kUsage;
        return 2;
    }
    TDocument doc;
    std::optional<std::string> failure;
    int status = 0;
    // An invalid pattern is a usage error; grep, as grep does, keeps 1 for "nothing matched"
    // and fails with 2.
    int failureStatus = line && line->Command == "grep" ? 2 : 1;
    try {
        if (line && line->Command == "recover")
            ListRecoveryCopies(out, err);
        else if (line && line->Command == "versions")
            ListEarlierVersions(line->Args[0], out);
        else if (line && line->Command == "restore")
            RestoreVersion(line->Args[0], line->Args[1], doc, err);
        else if (line)
            status = Run(*line, doc, out, err);
    } catch (const EPatternError& error) {
        failure = error.what();
        failureStatus = 2;
    } catch (const EVornellError& error) {
        failure = error.what();
        if (line->Command == "tree")
            PrintTree(doc.Tree, out);
    }
    out.flush();
    const int outputError = OutputError(out);
    if (outputError == EPIPE)
        return kClosedPipeExit;
    if (!out && !failure)
        failure = IoErrorText(outputError != 0 ? outputError : EIO);
    if (!failure)
        return status;
    err << "vornell-tool: " << *failure << '\n';
    return failureStatus;
}

TOutputBuffer::TOutputBuffer(int fd)
    : Fd(fd)
{
    // The whole array is the put area, with no slot held back for the character that overflows.
    setp(Buffer.data(), Buffer.data() + Buffer.size());
}

TOutputBuffer::~TOutputBuffer()
{
    // A failure here can no longer be told to anyone, so flush the stream first where the result
    // matters.
    WritePending();
}

TOutputBuffer::int_type TOutputBuffer::overflow(int_type c)
{
    if (!WritePending())
        return traits_type::eof();
    // WritePending has emptied the put area, so sputc finds room and does not come back here. An
    // eof argument carries no character, and not_eof turns it into a value that does not read as
    // failure.
    if (!traits_type::eq_int_type(c, traits_type::eof()))
        sputc(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
}

int TOutputBuffer::sync()
{
    return WritePending() ? 0 : -1;
}

bool TOutputBuffer::WritePending()
{
    const char* data = pbase();
    std::size_t size = static_cast<std::size_t>(pptr() - pbase());
    // The pending range is noted before setp moves the pointers back. The area is emptied even if
    // the write then fails, so unwritten bytes are dropped and not tried again.
    setp(Buffer.data(), Buffer.data() + Buffer.size());
    while (Failure == 0 && size > 0) {
        const ssize_t put = ::write(Fd, data, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0) {
            Failure = errno;
            break;
        }
        // write may take only part: of 65536 bytes with 40000 taken, 25536 remain for the next
        // round.
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    // Once Failure is set, this stays false for every later call, even with nothing pending.
    return Failure == 0;
}

} // namespace vornell
