#pragma once
// The kernel's exclusive lock (flock) on an open file or folder, taken at once
// or not at all. It belongs to the open file, not the process, and goes when
// the last descriptor of that open file closes (or the process ends).
// 0 when taken; -1 with errno otherwise: EWOULDBLOCK when another open file
// holds it, anything else when this filesystem offers no lock there.
// `locker` stands in for flock where a test gives a filesystem's answer.
using Locker = int (*)(int fd, int operation);
int LockAtOnce(int fd, Locker locker = nullptr);
