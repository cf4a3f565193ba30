#pragma once
// What every thread the program starts does first. The crash reports' fatal-signal handler runs
// on a stack of its own: on the thread's own stack it could not run once that stack overflowed,
// and the crash would leave no record. So each thread gets an alternate signal stack for its life.
namespace platform {

// Gives the calling thread an alternate signal stack, released when the thread ends. A thread
// that has one already keeps it (the sanitizers' run time gives each thread its own).
void on_thread_start();

}  // namespace platform
