#pragma once
// One line on standard error, "kavora: " before it, flushed at once: what a
// start from a terminal shows when the program quits or goes on with less.
// Carriage returns (line breaks of the message model) become spaces, so the
// line stays one line.
#include <string>

void sayOnStandardError(std::string line);
