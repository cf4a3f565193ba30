#pragma once
// The market data stream while the dashboard is shown: every item of the stream client, event
// or error, as DashboardMessage::Stream. The stream lives as long as the subscription is declared.
#include "data/environment.hpp"
#include "data/identity.hpp"
#include "src/screen/dashboard/message.hpp"
#include "ui/subscription.hpp"

namespace dashboard {

ui::Subscription<DashboardMessage> dashboard_stream(const data::ClientIdentity& identity,
                                                    const data::environment::Addresses& addresses);

}  // namespace dashboard
