/*
 * Holds the single process-wide seam pointer, which Install replaces and Current returns.
 */
#include "modalseam.h"

namespace {
ModalSeam* current = nullptr;
}

ModalSeam* ModalSeam::Current() { return current; }

void ModalSeam::Install(ModalSeam* seam) { current = seam; }
