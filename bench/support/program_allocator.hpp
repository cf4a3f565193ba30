#pragma once
// The C library's allocator as the program runs it. It returns the top of its heap to the system
// once more than a threshold lies free there, and raises that threshold (and the size from which
// blocks get pages of their own) when it frees a block that had its own pages. The program frees
// such blocks in its first seconds (the GL driver's and the snapshots' buffers): 20 s into the
// live 30-pane board it keeps blocks under 3 MB in its heap and trims past 6 MB free. A benchmark
// process frees none, so its allocator would keep the starting 128 KB for both: every board it
// lets go of would go back to the system, and the next one drawn would fault each page in again,
// a cost the program does not pay.
namespace bench {

// Sets the thresholds the live program's allocator has reached; call before anything is timed.
void allocate_as_the_live_program();

}  // namespace bench
