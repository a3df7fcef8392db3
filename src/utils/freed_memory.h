#pragma once

namespace zarvo {

// Hands the memory that the process has freed back to the system, after work that briefly held a
// lot of it (an import, a large page closed). The C library keeps freed memory for later use, in
// every thread's pool; trimming walks those pools, so it runs on a worker thread. Does nothing
// where the C library offers no trimming.
void returnFreedMemory();

}  // namespace zarvo
