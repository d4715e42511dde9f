#include "cli/tool.h"

#include "tree/detached_view.h"
#include "tree/recovery.h"
#include "tree/tree.h"
#include "tree/versions.h"
#include "util/errors.h"
#include "util/file_names.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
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
                               "  recover\n"
                               "  versions FILE\n"
                               "  restore FILE VERSION-PATH\n";

struct TCommandLine
{
    std::string Command;
    std::vector<std::string> Args;
    std::optional<std::string> NodePath;
    // search
    std::optional<int> Mode;
    bool CaseSensitive = false;
};

struct TCommandShape
{
    std::size_t ArgCount;
    bool TakesNode;
    bool MoreArgs = false; // ArgCount is the least number of arguments
    bool TakesSearchOptions = false; // --mode N and --case
};

const std::map<std::string, TCommandShape> kCommands = {
    { "tree", { 1, false } },
    { "save", { 2, false } },
    { "import-tree", { 3, true } },
    { "export-text", { 2, true } },
    { "export-html", { 2, true } },
    { "import-csv", { 3, true } },
    { "import-text", { 3, true, true } },
    { "stats", { 1, true } },
    { "search", { 2, true, false, true } },
    { "recover", { 0, false } },
    { "versions", { 1, false } },
    { "restore", { 2, false } },
};

// A search mode: one decimal digit 0 to 6.
std::optional<int> ParseSearchMode(std::string_view text)
{
    if (text.size() != 1 || text[0] < '0' || text[0] > '6')
        return std::nullopt;
    return text[0] - '0';
}

std::optional<TCommandLine> ParseCommandLine(int argc, const char* const* argv)
{
    if (argc < 2)
        return std::nullopt;
    TCommandLine line;
    line.Command = argv[1];
    const auto shape = kCommands.find(line.Command);
    if (shape == kCommands.end())
        return std::nullopt;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--node" && shape->second.TakesNode && i + 1 < argc && !line.NodePath) {
            line.NodePath = argv[++i];
        } else if (arg == "--mode" && shape->second.TakesSearchOptions && i + 1 < argc
            && !line.Mode) {
            line.Mode = ParseSearchMode(argv[++i]);
            if (!line.Mode)
                return std::nullopt;
        } else if (arg == "--case" && shape->second.TakesSearchOptions && !line.CaseSensitive) {
            line.CaseSensitive = true;
        } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
            return std::nullopt;
        } else {
            line.Args.push_back(arg);
        }
    }
    if (shape->second.MoreArgs ? line.Args.size() < shape->second.ArgCount
                               : line.Args.size() != shape->second.ArgCount)
        return std::nullopt;
    return line;
}

void AppendEscaped(std::string& out, std::string_view bytes)
{
    static const char kHex[] = "0123456789abcdef";
    for (const char c : bytes) {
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
    search.SearchText = line.Args[1];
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

// The document of one run, opened as the desktop program opens a tree file.
class TDocument
{
public:
    TDocument()
        : Tree(Nodes, View)
    {
    }
    TTreeNodes Nodes;
    TDetachedView View;
    TTree Tree;

    TTreeNode* NodeAt(const std::optional<std::string>& path)
    {
        if (!path)
            return Nodes.GetFirstNode();
        TTreeNode* node = Tree.FindNodeByPath(nullptr, *path);
        if (!node)
            throw EVornellError("Node not found");
        return node;
    }
};

// Writes the document over path as Save does, keeping the bytes it replaces as an earlier
// version; a version that cannot be kept is said on err and fails nothing.
void SaveDocument(TDocument& doc, const std::string& path, std::ostream& err)
{
    const TVersionedSave saved = SaveKeepingVersion(
        doc.Tree, path, doc.Nodes.GetFirstNode(), VersionsDirectory(), NowNs());
    if (!saved.VersionError.empty())
        err << "earlier version of " << path << " not kept: " << saved.VersionError << '\n';
}

// export-text, export-html, import-csv, import-text and stats, on the opened document.
void RunImportExport(const TCommandLine& line, TDocument& doc, std::ostream& out, std::ostream& err)
{
    const auto& args = line.Args;
    TTreeNode* node = doc.NodeAt(line.NodePath);
    if (line.Command == "export-text" || line.Command == "export-html") {
        doc.Tree.ExportSubtree(args[1], node,
            line.Command == "export-text" ? TExportKind::TextLayout : TExportKind::HtmlPage);
    } else if (line.Command == "import-csv") {
        doc.Tree.ImportCommaSeparated(args[1], node);
        SaveDocument(doc, args[2], err);
    } else if (line.Command == "import-text") {
        for (std::size_t i = 2; i < args.size(); ++i)
            doc.Tree.ImportTextFileAsNode(args[i], node);
        SaveDocument(doc, args[1], err);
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
    doc.Tree.LoadFromFile(version, nullptr);
    doc.Nodes.SetText(doc.Nodes.GetFirstNode(), TitleFromFileName(path, doc.Tree.Encoding));
    SaveDocument(doc, path, err);
}

void Run(const TCommandLine& line, TDocument& doc, std::ostream& out, std::ostream& err)
{
    const auto& args = line.Args;
    doc.Tree.LoadFromFile(args[0], nullptr);
    if (line.Command == "tree") {
        PrintTree(doc.Tree, out);
    } else if (line.Command == "save") {
        SaveDocument(doc, args[1], err);
    } else if (line.Command == "import-tree") {
        doc.Tree.LoadFromFile(args[1], doc.NodeAt(line.NodePath));
        SaveDocument(doc, args[2], err);
    } else if (line.Command == "search") {
        PrintSearch(doc.Tree, line, doc.NodeAt(line.NodePath), out);
    } else {
        RunImportExport(line, doc, out, err);
    }
}

} // namespace

namespace {

// --help, --version and unknown options in place of the command; the commands' own options
// (--node, ...) come after it. Gives no exit code when the command line is left to the commands.
// The text of a failed write to out: its TOutputBuffer's error where it has one.
std::string OutputErrorText(const std::ostream& out)
{
    const auto* buffer = dynamic_cast<const TOutputBuffer*>(out.rdbuf());
    return IoErrorText(buffer && buffer->Error() != 0 ? buffer->Error() : EIO);
}

std::optional<int> RunProgramOption(const std::string& option, std::ostream& out, std::ostream& err)
{
    if (option == "--help") {
        out << kUsage
            << "  --help | --version\n"
               "Errors print \"vornell-tool: \" and the error's text to standard error and exit "
               "1;\nusage errors exit 2.\n";
    } else if (option == "--version") {
        out << "vornell-tool " VORNELL_VERSION "\n";
    } else if (option.starts_with("--")) {
        err << "unknown option '" << option << "'\n" << kUsage;
        return 2;
    } else {
        return std::nullopt;
    }
    out.flush();
    if (out)
        return 0;
    err << "vornell-tool: " << OutputErrorText(out) << '\n';
    return 1;
}

} // namespace

int RunTool(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    if (argc >= 2) {
        if (const std::optional<int> code = RunProgramOption(argv[1], out, err))
            return *code;
    }
    const std::optional<TCommandLine> line = ParseCommandLine(argc, argv);
    if (!line) {
        err << kUsage;
        return 2;
    }
    TDocument doc;
    std::optional<std::string> failure;
    try {
        if (line->Command == "recover")
            ListRecoveryCopies(out, err);
        else if (line->Command == "versions")
            ListEarlierVersions(line->Args[0], out);
        else if (line->Command == "restore")
            RestoreVersion(line->Args[0], line->Args[1], doc, err);
        else
            Run(*line, doc, out, err);
    } catch (const EVornellError& error) {
        failure = error.what();
        if (line->Command == "tree")
            PrintTree(doc.Tree, out);
    }
    out.flush();
    if (!out && !failure)
        failure = OutputErrorText(out);
    if (!failure)
        return 0;
    err << "vornell-tool: " << *failure << '\n';
    return 1;
}

TOutputBuffer::TOutputBuffer(int fd)
    : Fd(fd)
{
    setp(Buffer.data(), Buffer.data() + Buffer.size());
}

TOutputBuffer::~TOutputBuffer()
{
    WritePending();
}

TOutputBuffer::int_type TOutputBuffer::overflow(int_type c)
{
    if (!WritePending())
        return traits_type::eof();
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
    setp(Buffer.data(), Buffer.data() + Buffer.size());
    while (Failure == 0 && size > 0) {
        const ssize_t put = ::write(Fd, data, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0) {
            Failure = errno;
            break;
        }
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return Failure == 0;
}

} // namespace vornell
