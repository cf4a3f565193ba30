#include "tests/support/screenshot.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

extern char** environ;

namespace test_support {

namespace {

// Reads a binary PPM (P6, maxval 255) as `import` writes it.
std::optional<Image> read_ppm(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  Image image;
  if (!(in >> magic >> image.width >> image.height >> maxval) || magic != "P6" || maxval != 255)
    return std::nullopt;
  in.get();
  image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  if (!in.read(reinterpret_cast<char*>(image.rgb.data()),
               static_cast<std::streamsize>(image.rgb.size())))
    return std::nullopt;
  return image;
}

}  // namespace

pid_t spawn_on(const std::string& display, std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_strings = {"DISPLAY=" + display};
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "DISPLAY=", 8) != 0) env_strings.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  return pid;
}

int wait_for(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

std::optional<Image> screenshot(const std::string& display) {
  const auto shot =
      std::filesystem::temp_directory_path() / ("screenshot-" + std::to_string(getpid()) + ".ppm");
  const pid_t import =
      spawn_on(display, {"import", "-window", "root", "-depth", "8", shot.string()});
  if (import < 0 || wait_for(import) != 0) return std::nullopt;
  std::optional<Image> image = read_ppm(shot);
  std::filesystem::remove(shot);
  return image;
}

}  // namespace test_support
