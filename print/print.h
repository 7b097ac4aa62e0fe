// Printing the results: File > Print writes the text result list or the hex
// result rows to the printer, each printout after two lines naming the files.
#pragma once

struct Program;

// The items of the text result list box, in list order.
void print_lb(const Program& program);
// The rows of the hex result, block after block.
void print_hex(const Program& program);
