// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/program_statistics.h"

#include <algorithm>
#include <fstream>
#include <malloc.h>
#include <sstream>

std::string FormatKilobytes(std::uint64_t bytes)
{
    // Rounds down, so 1023 bytes count as 0 KB.
    const std::uint64_t kilobytes = bytes / 1024;
    const std::string digits = kilobytes == 0 ? std::string() : std::to_string(kilobytes);
    // The last three digit places after a blank that is always written; the rest in front.
    const std::size_t split = digits.size() > 3 ? digits.size() - 3 : 0;
    // There is one blank at most, however long the number: 1234567 KB becomes "1234 567". With
    // three digits or fewer the front part is empty and the blank leads.
    return digits.substr(0, split) + " " + digits.substr(split);
}

std::string BuildMemoryReport(const TSystemMemory& system, const THeapStatus& heap)
{
    // Each figure is rounded on its own, so shown parts need not add up to their total: two parts
    // of 1536 bytes show as 1 and 1, their sum of 3072 as 3.
    const auto n = FormatKilobytes;
    std::string report;
    report += "Operating system: \r  Total virtual memory(Kb): " + n(system.TotalPageFile);
    report += "\r    Free virtual memory(Kb): " + n(system.AvailablePageFile);
    // The figures are unsigned. Limiting the free part to the total gives 0 where the total could
    // not be read, instead of wrapping round to a huge number.
    report += "\r    Used virtual memory(Kb): "
        + n(system.TotalPageFile - std::min(system.AvailablePageFile, system.TotalPageFile));
    report += "\r\r  Internal memory(Kb): " + n(system.TotalPhysical);
    report += "\r    Free internal memory(Kb): " + n(system.AvailablePhysical);
    report += "\r    Used internal memory(Kb): "
        + n(system.TotalPhysical - std::min(system.AvailablePhysical, system.TotalPhysical));
    report += "\r\rVornell: \r  Heap size(Kb): " + n(heap.TotalAddrSpace);
    report += "\r    Free heap size(Kb): " + n(heap.TotalUncommitted);
    report += "\r      Free Large chuncks(Kb): " + n(heap.FreeBig);
    report += "\r      Free Small chuncks(Kb): " + n(heap.FreeSmall);
    report += "\r    Used heap size(Kb): " + n(heap.TotalCommitted);
    return report;
}

void TProgramStatistics::RefreshMemoryStatus()
{
    // Emptied first, so that figures of an earlier call do not survive when the file cannot be
    // opened or a line is absent.
    System = {};
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    while (std::getline(meminfo, line)) {
        std::istringstream fields(line);
        std::string name;
        std::uint64_t kilobytes = 0;
        // Skips lines without a number in second place. "MemTotal: 16384 kB" gives the name with
        // its colon and 16384, stored as 16777216 bytes; the unit is left unread.
        if (!(fields >> name >> kilobytes))
            continue;
        const std::uint64_t bytes = kilobytes * 1024;
        if (name == "MemTotal:")
            System.TotalPhysical = bytes;
        else if (name == "MemAvailable:")
            System.AvailablePhysical = bytes;
        else if (name == "SwapTotal:")
            System.TotalPageFile = bytes;
        else if (name == "SwapFree:")
            System.AvailablePageFile = bytes;
    }
}

void TProgramStatistics::RefreshHeapStatus()
{
    const struct mallinfo2 info = mallinfo2();
    // Reserved: the main arena plus mapped blocks; committed: what is handed out; the rest of
    // the reserve is free, in fast bins (small) or elsewhere (large).
    Heap.TotalAddrSpace = info.arena + info.hblkhd;
    // Mapped blocks are counted both here and in the reserve above, so the reserve less this
    // figure leaves the free part of the arena.
    Heap.TotalCommitted = info.uordblks + info.hblkhd;
    Heap.TotalUncommitted = info.fordblks;
    Heap.FreeSmall = info.fsmblks;
    // The fast bins are part of the free total, so they are taken out of it; the comparison keeps
    // the unsigned difference from wrapping.
    Heap.FreeBig = info.fordblks > info.fsmblks ? info.fordblks - info.fsmblks : 0;
}

std::string TProgramStatistics::BuildReport()
{
    // The heap is sampled before the stream and strings of the next step are allocated. Both
    // snapshots have to be taken before the report, which only reads them.
    RefreshHeapStatus();
    RefreshMemoryStatus();
    return BuildMemoryReport(System, Heap);
}
