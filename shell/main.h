// Start-up and shutdown: the program's main, which owns the program's records.
#pragma once

#include "pm/help.h"
#include "pm/stddlg.h"
#include "shell/program.h"

#include <string>

// The main window class's name.
inline constexpr PCSZ szClassName = "Veldrift";

// Takes the old and the new name and the type from the command line. A name
// too long for its buffer is refused whole; the text returned tells the user
// which (empty when both were taken).
std::string apply_command_line(int argc, char** argv, Program& program);
// Creates the main window with its menu and children, and shows it maximised;
// its window procedure reaches program through the client's window data.
void create_main_window(Program& program);
// The records of the main window, given its frame or its client; null for any
// other window. For tests and benchmarks that look into a running program.
Program* program_of(HWND frame_or_client);

// Arguments: old file name, new file name, and a type whose first character
// selects hex ('h', 'H') or checksum ('c', 'C'). Returns the exit status.
int veldrift_main(int argc, char** argv);

