// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// The memory figures behind "System info", in bytes.
struct TSystemMemory
{
    std::uint64_t TotalPhysical = 0;
    std::uint64_t AvailablePhysical = 0;
    // The swap space stands for the page file.
    std::uint64_t TotalPageFile = 0;
    std::uint64_t AvailablePageFile = 0;
};

// The program's own heap, as the allocator reports it.
struct THeapStatus
{
    std::uint64_t TotalAddrSpace = 0;
    std::uint64_t TotalUncommitted = 0;
    std::uint64_t TotalCommitted = 0;
    std::uint64_t FreeSmall = 0;
    std::uint64_t FreeBig = 0;
};

// A count of bytes as kilobytes in the "### ###" pattern: 131072 KB is "131 072", 12 KB " 12",
// 0 KB " ".
std::string FormatKilobytes(std::uint64_t bytes);

// The fifteen-line report ("\r" between lines, none at the end).
std::string BuildMemoryReport(const TSystemMemory& system, const THeapStatus& heap);

// The system-information collector: refreshes its snapshots each time it builds the report.
class TProgramStatistics
{
public:
    // From /proc/meminfo; figures it cannot read stay 0.
    void RefreshMemoryStatus();
    // From the C library's allocator statistics.
    void RefreshHeapStatus();
    std::string BuildReport();

    TSystemMemory System;
    THeapStatus Heap;
};
