#pragma once
// The texts of a run that the replay runner writes and the page's dump
// repeats: the text screen (--console) and how the run ended (--report).
#include <string>

#include "dos/host.h"

namespace platform {

// The text screen: its 25 lines in UTF-8, the cursor, and each cell's
// foreground colour as a hex digit.
std::string ConsoleText(const TextScreen& text);
// The ending, whether the graphics screen is open and the drawing colour.
std::string ReportText(const ProgramEnd& end, bool graphics_open, int colour);

}  // namespace platform
