/*
 * Maps memory for the calling thread's alternate signal stack and registers it through a
 * thread_local object, so the first call in a thread sets it up and the thread's end undoes it.
 */
#include "platform/thread_start.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

namespace platform {
namespace {

// Room for the handler and what it calls, whatever the system's own minimum says.
constexpr std::size_t kMinStack = std::size_t{64} * 1024;

class SignalStack {
 public:
  SignalStack() {
    stack_t current{};
    // A stack is already in place; `memory_` stays null, so the destructor leaves that one alone.
    if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0) return;
    const long wanted = ::sysconf(_SC_SIGSTKSZ);
    size_ = std::max<std::size_t>(wanted > 0 ? static_cast<std::size_t>(wanted) : 0, kMinStack);
    void* memory = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED) return;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = size_;
    if (::sigaltstack(&stack, nullptr) != 0) {
      ::munmap(memory, size_);
      return;
    }
    memory_ = memory;
  }
  ~SignalStack() {
    if (memory_ == nullptr) return;
    stack_t off{};
    // Switched off before the memory is unmapped, or a signal in between would run on pages that
    // are gone.
    off.ss_flags = SS_DISABLE;
    ::sigaltstack(&off, nullptr);
    ::munmap(memory_, size_);
  }
  SignalStack(const SignalStack&) = delete;
  SignalStack& operator=(const SignalStack&) = delete;

 private:
  void* memory_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace

void on_thread_start() { thread_local SignalStack stack; }

}  // namespace platform
