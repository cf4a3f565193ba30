// What the real program does to its process as it starts, before any window or session.
#include <elf.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/desktop.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/keyring_session.hpp"
#include "tests/support/xvfb.hpp"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The soft core-file limit of a running process, from /proc; none when it cannot be read.
std::optional<std::string> core_limit(pid_t pid) {
  std::istringstream limits(e2e::read_file("/proc/" + std::to_string(pid) + "/limits"));
  for (std::string line; std::getline(limits, line);) {
    if (!line.starts_with("Max core file size")) continue;
    std::istringstream fields(line.substr(18));
    std::string soft;
    fields >> soft;
    return soft;
  }
  return std::nullopt;
}

bool holds_core_file(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().starts_with("core")) return true;
  return false;
}

// The shared libraries a 64-bit program asks the loader for before it runs (DT_NEEDED); none
// when the file is no such program.
std::vector<std::string> needed_libraries(const fs::path& program) {
  std::ifstream in(program, std::ios::binary);
  const auto read_at = [&](std::uint64_t offset, void* out, std::size_t size) {
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(static_cast<char*>(out), static_cast<std::streamsize>(size));
    return static_cast<bool>(in);
  };
  Elf64_Ehdr header{};
  if (!read_at(0, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64)
    return {};
  std::vector<Elf64_Phdr> segments(header.e_phnum);
  for (std::size_t i = 0; i < segments.size(); ++i)
    if (!read_at(header.e_phoff + i * header.e_phentsize, &segments[i], sizeof(Elf64_Phdr)))
      return {};
  // The dynamic section names the string table by its address once loaded.
  const auto file_offset = [&](std::uint64_t address) -> std::optional<std::uint64_t> {
    for (const Elf64_Phdr& s : segments)
      if (s.p_type == PT_LOAD && address >= s.p_vaddr && address < s.p_vaddr + s.p_filesz)
        return address - s.p_vaddr + s.p_offset;
    return std::nullopt;
  };
  const auto dynamic = std::ranges::find(segments, PT_DYNAMIC, &Elf64_Phdr::p_type);
  if (dynamic == segments.end()) return {};
  std::vector<std::uint64_t> names;
  std::optional<std::uint64_t> strings;
  for (std::uint64_t at = dynamic->p_offset; at < dynamic->p_offset + dynamic->p_filesz;
       at += sizeof(Elf64_Dyn)) {
    Elf64_Dyn entry{};
    if (!read_at(at, &entry, sizeof entry) || entry.d_tag == DT_NULL) break;
    if (entry.d_tag == DT_NEEDED) names.push_back(entry.d_un.d_val);
    if (entry.d_tag == DT_STRTAB) strings = file_offset(entry.d_un.d_ptr);
  }
  if (!strings) return {};
  std::vector<std::string> libraries;
  for (std::uint64_t name : names) {
    in.seekg(static_cast<std::streamoff>(*strings + name));
    std::string library;
    if (std::getline(in, library, '\0')) libraries.push_back(library);
  }
  return libraries;
}

TEST(StartupEndToEnd, TheProgramTurnsCoreFilesOffSoACrashLeavesNone) {
  START_KEYRING_SESSION(keyring, test_support::KeyringSession::Service::Keyring);
  const fs::path home = std::getenv("HOME");
  // The program inherits a limit that lets the system write core files.
  rlimit inherited{};
  ASSERT_EQ(getrlimit(RLIMIT_CORE, &inherited), 0);
  const rlimit before = inherited;
  inherited.rlim_cur = inherited.rlim_max;
  ASSERT_EQ(setrlimit(RLIMIT_CORE, &inherited), 0);
  if (inherited.rlim_cur == 0) GTEST_SKIP() << "this system allows no core files at all";

  // The system writes core files into the crashing program's folder: a fresh one.
  const fs::path work = home / "work";
  fs::create_directories(work);
  const fs::path here = fs::current_path();
  fs::current_path(work);
  auto x = test_support::Xvfb::start(1280, 800);
  ASSERT_TRUE(x) << x.error();
  auto client = e2e::start_client(*x, VANTORRA_E2E_CLIENT, home);
  fs::current_path(here);
  setrlimit(RLIMIT_CORE, &before);
  ASSERT_TRUE(client) << client.error();

  std::optional<std::string> limit;
  EXPECT_TRUE(test_support::eventually(10s,
                                       [&] {
                                         limit = core_limit(client->child.pid());
                                         return limit == "0";
                                       }))
      << "core file limit " << limit.value_or("unreadable") << client->output();

  // A crash: the program's own report may follow, but no core file.
  ASSERT_EQ(::kill(client->child.pid(), SIGSEGV), 0);
  (void)client->child.wait_until(std::chrono::steady_clock::now() + 10s);
  EXPECT_FALSE(holds_core_file(work)) << "a core file was written";
}

// The program is loaded with what its first window needs; libcurl and the many libraries it brings
// (TLS, Kerberos, LDAP, SSH, ...) are loaded by the first request, off the window's thread.
TEST(StartupEndToEnd, TheProgramIsLoadedWithoutTheHttpLibrary) {
  const std::vector<std::string> needed = needed_libraries(VANTORRA_E2E_CLIENT);
  struct Row {
    const char* library;
    bool loaded_at_start;
  };
  const Row rows[] = {
      {"libglfw.so", true},
      {"libfreetype.so", true},
      {"libharfbuzz.so", true},
      {"libcurl.so", false},
  };
  for (const Row& row : rows) {
    const bool named = std::ranges::any_of(
        needed, [&](const std::string& library) { return library.starts_with(row.library); });
    EXPECT_EQ(named, row.loaded_at_start) << row.library;
  }
}

}  // namespace
