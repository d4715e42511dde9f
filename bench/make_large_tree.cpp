// Writes a large tree file for benchmarks, the same bytes for the same arguments.
//   make_large_tree OUT [NODES=100000] [ARTICLE_CHARS=1000]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct TRandom
{
    std::uint64_t State = 0x9E3779B97F4A7C15ULL;
    std::uint32_t Next()
    {
        State = State * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(State >> 33);
    }
    std::uint32_t Below(std::uint32_t n) { return Next() % n; }
};

const char* const kWords[] = { "garden", "letter", "meeting", "river", "budget", "notes", "travel",
    "recipe", "project", "summer", "window", "history", "plan", "draft", "idea", "question",
    "answer", "market", "station", "library" };
constexpr std::uint32_t kWordCount = sizeof kWords / sizeof kWords[0];

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_large_tree OUT [NODES] [ARTICLE_CHARS]\n");
        return 2;
    }
    const long nodes = argc > 2 ? std::atol(argv[2]) : 100000;
    const long articleChars = argc > 3 ? std::atol(argv[3]) : 1000;
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    TRandom random;
    std::string text = "<qx-Vornell version 0.9>\r\n";
    int level = 0;
    for (long i = 0; i < nodes; ++i) {
        text += "<node>\r\n";
        text += kWords[random.Below(kWordCount)];
        text += ' ';
        text += std::to_string(i);
        text += "\r\n" + std::to_string(level) + "\r\n";
        // An article of about articleChars characters in lines of up to 80.
        long written = 0;
        std::size_t lineStart = text.size();
        while (written < articleChars) {
            const char* word = kWords[random.Below(kWordCount)];
            text += word;
            text += ' ';
            written += static_cast<long>(std::char_traits<char>::length(word)) + 1;
            if (text.size() - lineStart > 80) {
                text += "\r\n";
                lineStart = text.size();
            }
        }
        text += "\r\n\r\n<end node> 5P9i0s8y19Z\r\n";
        // Walk the depth between 1 and 8 below the root, mostly staying or going one deeper.
        const std::uint32_t step = random.Below(10);
        if (step < 3 && level < 8)
            ++level;
        else if (step < 6 && level > 1)
            level -= 1 + static_cast<int>(random.Below(static_cast<std::uint32_t>(level)));
        else if (level == 0)
            level = 1;
        if (text.size() > (1u << 22)) {
            std::fwrite(text.data(), 1, text.size(), out);
            text.clear();
        }
    }
    std::fwrite(text.data(), 1, text.size(), out);
    return std::fclose(out) == 0 ? 0 : 1;
}
