// File > Print in the window: the results printed under the names in the
// fields, a printout that failed told in a box.
#pragma once

struct Program;

// The text reports the result list shows, in list order.
void print_lb(const Program& program);
// The rows of the hex result, block after block.
void print_hex(const Program& program);
