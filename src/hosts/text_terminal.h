#pragma once
// The text screen in a terminal: what the hosts that show it in one (the
// window's closing screen, the terminal host's) write, and writing it.
#include <string>
#include <string_view>

#include "dos/host.h"

namespace platform {

// The text screen as terminal output, on the lines below what the terminal
// shows: its rows down to the last that holds something or the cursor, in
// their colours, code page 866 as UTF-8, the terminal's cursor left where
// the text screen has it. previous_cursor_row is the row of the text
// screen that the terminal's cursor was left on by the last showing, or -1
// when nothing was shown: then the rows shown before are drawn over.
std::string TextScreenForTerminal(const TextScreen& console, int previous_cursor_row);

// The rows of the text screen that were not shown before, as plain UTF-8
// lines, trailing blanks dropped, blank rows left out: what a reader of
// output that is no terminal gets of the text screen at the end.
std::string NewLinesAsPlainText(const TextScreen& console, const TextScreen& shown);

// Writes the whole text to fd, going on after an interrupted write; stops
// quietly at an error, since nothing could show one. A closed pipe raises
// no SIGPIPE.
void WriteAll(int fd, std::string_view text);

}  // namespace platform
