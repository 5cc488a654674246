// How the station's allocator hands out large blocks, set once at start.
#pragma once

namespace pcb {

// glibc serves a block of 128 KiB or more with its own mmap and gives it back to the system
// when it is freed. But when such a block is freed, glibc raises that threshold to the
// block's size, so later blocks up to that size come from the main heap, whose freed memory
// mostly stays resident. The first picture of the start-up frees a screen-sized backing
// store and an image decompression buffer of about 1 MB: from then on every later window's
// backing store would land in the heap and stay there after the window closes (some 3 MiB
// more at the peak of a login and a placement).
// The threshold is therefore fixed at glibc's own starting value, which also stops it
// moving: a window's large buffers come and go with the window.
// The station calls it as it is built, before its first picture is shown.
void fixAllocatorThreshold();

}  // namespace pcb
