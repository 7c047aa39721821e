#pragma once
// What every reader fuzz target does with one input: the input becomes the
// reader's file; a refused file must leave memory as it was with one message; an
// accepted one must give a sound model (counts that match, texts of at most 255
// bytes, a complete category order) that saves and reads back the same.
// Any broken rule aborts, which the fuzzer reports with the input. The
// preferences and user list readers are there only when built with KV_FUZZ_APP
// (they need the application object).
#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace FuzzReaders {
int count();
const char* name(int reader);
int index(const std::string& name);   // -1 for an unknown name
void run(int reader, const uint8_t* data, size_t size);
// Files the program's own writers make, to start a corpus from.
std::vector<std::string> seeds(int reader);
bool writeSeeds(int reader, const QString& dir);
}
