#pragma once

// The printing component. It is created on the first print or printer-font choice only, and the
// close sequence releases it when it exists.
class TLinePrinter
{
};
