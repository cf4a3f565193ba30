#pragma once
// The screens reach outside through the App's services: the same addresses, clock and browser
// that App::update uses, so a test's recording services see the screens' effects too.
#include <memory>
#include <string_view>

#include "platform/memory.hpp"
#include "src/app/services.hpp"
#include "src/screen/dashboard/screen.hpp"
#include "src/session/screen.hpp"

namespace app {

// Lent to the signed-out screens' update for one message.
class SessionServices final : public session::SessionEffects {
 public:
  explicit SessionServices(Services& services) : services_(services) {}

  const data::environment::Addresses& addresses() const override { return services_.addresses(); }
  void open_url(std::string_view url) override { services_.open_url(url); }

 private:
  Services& services_;
};

// Held by the signed-in screen for as long as it is shown.
class DashboardServices final : public dashboard::DashboardEffects {
 public:
  explicit DashboardServices(std::shared_ptr<Services> services) : services_(std::move(services)) {}

  const data::environment::Addresses& addresses() const override { return services_->addresses(); }
  ui::Instant now() override { return services_->monotonic_now(); }
  void open_url(std::string_view url) override { services_->open_url(url); }
  void return_free_memory() override { platform::return_free_memory(); }

 private:
  std::shared_ptr<Services> services_;
};

}  // namespace app
