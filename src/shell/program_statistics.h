#pragma once

// The system-information collector behind "System info". It holds nothing yet; it is created
// with the main window and released in the close sequence, in its place in both orders.
class TProgramStatistics
{
};
