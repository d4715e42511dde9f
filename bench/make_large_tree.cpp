// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a large tree file for benchmarks, the same bytes for the same arguments.
//   make_large_tree OUT [NODES=100000] [ARTICLE_CHARS=1000] [OPTION...]
// Options:
//   --shape=deep     levels 1 to 8 below the root, mostly staying or going one deeper (default)
//   --shape=wide     every node a child of the root
//   --shape=chain    every node the only child of the one before
//   --shape=fanout --fanout=N   each node has N children, filled level by level
//   --title-words=N  words in each title before its number (default 1)
//   --seed=S         seed of the word choice and of the deep walk (default: the fixed one)
//   --big-node=I --big-chars=C [--one-line]   node I gets an article of C characters instead,
//                    in lines of up to 80 or, with --one-line, as one line
#include "bench_support.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

const char* const kWords[] = { "garden", "letter", "meeting", "river", "budget", "notes", "travel",
    "recipe", "project", "summer", "window", "history", "plan", "draft", "idea", "question",
    "answer", "market", "station", "library" };
constexpr std::uint32_t kWordCount = sizeof kWords / sizeof kWords[0];

struct TOptions
{
    long Nodes = 100000;
    long ArticleChars = 1000;
    std::string Shape = "deep";
    long Fanout = 10;
    long TitleWords = 1;
    std::uint64_t Seed = 0x9E3779B97F4A7C15ULL;
    long BigNode = -1;
    long BigChars = 0;
    bool OneLine = false;
};

bool Option(std::string_view argument, std::string_view name, std::string_view& value)
{
    if (argument.substr(0, name.size()) != name)
        return false;
    value = argument.substr(name.size());
    return true;
}

// Words to about chars characters; lines of up to 80 unless oneLine.
void AppendArticle(std::string& text, TRandom& random, long chars, bool oneLine)
{
    long written = 0;
    std::size_t lineStart = text.size();
    while (written < chars) {
        const char* word = kWords[random.Below(kWordCount)];
        text += word;
        text += ' ';
        written += static_cast<long>(std::char_traits<char>::length(word)) + 1;
        if (!oneLine && text.size() - lineStart > 80) {
            text += "\r\n";
            lineStart = text.size();
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    TOptions options;
    int positional = 0;
    const char* outName = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        std::string_view value;
        if (Option(argument, "--shape=", value))
            options.Shape = value;
        else if (Option(argument, "--fanout=", value))
            options.Fanout = std::atol(value.data());
        else if (Option(argument, "--title-words=", value))
            options.TitleWords = std::atol(value.data());
        else if (Option(argument, "--seed=", value))
            options.Seed = std::strtoull(value.data(), nullptr, 0);
        else if (Option(argument, "--big-node=", value))
            options.BigNode = std::atol(value.data());
        else if (Option(argument, "--big-chars=", value))
            options.BigChars = std::atol(value.data());
        else if (argument == "--one-line")
            options.OneLine = true;
        else if (argument.substr(0, 2) == "--") {
            std::fprintf(stderr, "make_large_tree: unknown option %s\n", argv[i]);
            return 2;
        } else if (positional == 0 && ++positional)
            outName = argv[i];
        else if (positional == 1 && ++positional)
            options.Nodes = std::atol(argv[i]);
        else if (positional == 2 && ++positional)
            options.ArticleChars = std::atol(argv[i]);
        else {
            std::fprintf(stderr, "make_large_tree: too many arguments\n");
            return 2;
        }
    }
    if (!outName
        || (options.Shape != "deep" && options.Shape != "wide" && options.Shape != "chain"
            && options.Shape != "fanout")
        || options.Fanout < 1 || options.TitleWords < 0) {
        std::fprintf(stderr,
            "usage: make_large_tree OUT [NODES] [ARTICLE_CHARS] [--shape=deep|wide|chain|fanout]"
            " [--fanout=N] [--title-words=N] [--seed=S] [--big-node=I --big-chars=C"
            " [--one-line]]\n");
        return 2;
    }
    std::FILE* out = std::fopen(outName, "wb");
    if (!out) {
        std::perror(outName);
        return 1;
    }
    TRandom random;
    random.State = options.Seed;
    std::string text = "<qx-Vornell version 0.9>\r\n";
    long level = 0;
    // For the fan-out shape: the level of node i follows from the size of the levels above.
    long levelEnd = 1;
    long levelSize = 1;
    for (long i = 0; i < options.Nodes; ++i) {
        if (options.Shape == "wide")
            level = i == 0 ? 0 : 1;
        else if (options.Shape == "chain")
            level = i;
        else if (options.Shape == "fanout") {
            if (i == levelEnd) {
                ++level;
                levelSize *= options.Fanout;
                levelEnd += levelSize;
            }
        }
        text += "<node>\r\n";
        for (long w = 0; w < options.TitleWords; ++w) {
            text += kWords[random.Below(kWordCount)];
            text += ' ';
        }
        text += std::to_string(i);
        text += "\r\n" + std::to_string(level) + "\r\n";
        if (i == options.BigNode)
            AppendArticle(text, random, options.BigChars, options.OneLine);
        else
            AppendArticle(text, random, options.ArticleChars, false);
        text += "\r\n\r\n<end node> 5P9i0s8y19Z\r\n";
        if (options.Shape == "deep") {
            // Walk the depth between 1 and 8 below the root, mostly staying or going one deeper.
            const std::uint32_t step = random.Below(10);
            if (step < 3 && level < 8)
                ++level;
            else if (step < 6 && level > 1)
                level -= 1 + static_cast<long>(random.Below(static_cast<std::uint32_t>(level)));
            else if (level == 0)
                level = 1;
        }
        if (text.size() > (1u << 22)) {
            std::fwrite(text.data(), 1, text.size(), out);
            text.clear();
        }
    }
    std::fwrite(text.data(), 1, text.size(), out);
    return std::fclose(out) == 0 ? 0 : 1;
}
