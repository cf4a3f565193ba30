#pragma once
// The signed-out screens' effects for tests: a service nothing listens on, and the links the
// screens open recorded instead of opened.
#include <string>
#include <vector>

#include "src/session/screen.hpp"

namespace session::test {

class RecordingEffects final : public SessionEffects {
 public:
  data::environment::Addresses where{"http://127.0.0.1:1/v2", "http://127.0.0.1:1",
                                     "ws://127.0.0.1:1"};
  std::vector<std::string> opened;

  const data::environment::Addresses& addresses() const override { return where; }
  void open_url(std::string_view url) override { opened.emplace_back(url); }
};

}  // namespace session::test
