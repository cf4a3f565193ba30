// Preloaded into the real program by start_times: notes on the main thread when the program's
// code runs (after the loader), when the window system and the window with its GL context are
// made, and when the first frame's swap returns, and reports those moments once on the pipe the
// launcher names. It wraps only what GLFW exports, so it times any build of the program alike.
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

struct Moment {
  std::int64_t wall_ns = -1;     // since the launcher's exec
  std::int64_t cpu_ns = -1;      // this thread's CPU time (the main thread's, where the calls are)
  std::int64_t process_ns = -1;  // the CPU time of all the process's threads
};

std::int64_t clock_ns(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

std::int64_t exec_ns = 0;
Moment loaded, init_begin, init_end, create_begin, create_end, swap_begin, swap_end;
bool reported = false;

Moment now() {
  return {clock_ns(CLOCK_MONOTONIC) - exec_ns, clock_ns(CLOCK_THREAD_CPUTIME_ID),
          clock_ns(CLOCK_PROCESS_CPUTIME_ID)};
}

__attribute__((constructor)) void on_load() {
  if (const char* t0 = std::getenv("VANTORRA_START_EXEC_NS")) exec_ns = std::atoll(t0);
  loaded = now();
}

template <class F>
F next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void report() {
  reported = true;
  const char* fd_text = std::getenv("VANTORRA_START_PROBE_FD");
  if (!fd_text) return;
  char line[1024];
  const Moment* moments[] = {&loaded,     &init_begin, &init_end, &create_begin,
                             &create_end, &swap_begin, &swap_end};
  int length = 0;
  for (const Moment* m : moments)
    length +=
        std::snprintf(line + length, sizeof line - static_cast<std::size_t>(length),
                      "%lld %lld %lld ", static_cast<long long>(m->wall_ns),
                      static_cast<long long>(m->cpu_ns), static_cast<long long>(m->process_ns));
  line[length - 1] = '\n';
  (void)!write(std::atoi(fd_text), line, static_cast<std::size_t>(length));
}

}  // namespace

extern "C" {

struct GLFWwindow;
struct GLFWmonitor;

int glfwInit() {
  static auto real = next<int (*)()>("glfwInit");
  init_begin = now();
  const int ok = real();
  init_end = now();
  return ok;
}

GLFWwindow* glfwCreateWindow(int width, int height, const char* title, GLFWmonitor* monitor,
                             GLFWwindow* share) {
  static auto real =
      next<GLFWwindow* (*)(int, int, const char*, GLFWmonitor*, GLFWwindow*)>("glfwCreateWindow");
  create_begin = now();
  GLFWwindow* window = real(width, height, title, monitor, share);
  create_end = now();
  return window;
}

void glfwSwapBuffers(GLFWwindow* window) {
  static auto real = next<void (*)(GLFWwindow*)>("glfwSwapBuffers");
  if (!reported) swap_begin = now();
  real(window);
  if (!reported) {
    swap_end = now();
    report();
  }
}

}  // extern "C"
