// REST over TLS against the local service's TLS mode: the peer's certificate and host name are
// always verified, and a request that fails either check sends nothing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "data/environment.hpp"
#include "data/identity.hpp"
#include "data/request.hpp"
#include "tests/sim/sim_client.hpp"
#include "tests/sim/sim_identity.hpp"
#include "tests/support/run_task.hpp"
#include "tests/support/sim_process.hpp"

namespace data {
namespace {

using test_support::run;

class RequestTls : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    sim_ = new test_support::SimProcess({"--quiet", "--tls", "--demo-mfa", "none"});
    identity_ = new ClientIdentity(sim_test::identity_of(sim_test::signed_in(*sim_)));
  }
  static void TearDownTestSuite() {
    delete identity_;
    delete sim_;
  }
  void SetUp() override { sim_->reset(); }
  void TearDown() override { environment::set_transport({}); }

  static void trust_test_ca(bool trusted) {
    environment::Transport transport;
    if (trusted) transport.extra_ca_file = sim_->ca_file();
    environment::set_transport(transport);
  }
  // The base of the service under another host name: curl resolves every "*.localhost" name to
  // the loopback address, and the service's certificate names only 127.0.0.1 and localhost.
  static std::string base_named(std::string_view host,
                                const test_support::SimProcess& sim = *sim_) {
    std::string base = sim.web_base();
    return base.replace(base.find("127.0.0.1"), 9, host);
  }
  static std::expected<Reply, RequestError> get_markets(const std::string& web_base) {
    const environment::Addresses addresses{web_base + "/v2", web_base, ""};
    auto url = request::api_url(addresses, "/markets");
    if (!url) return std::unexpected(url.error());
    return run(request::send(Request::get(*url).with_identity(addresses, *identity_)));
  }
  // How many requests the service has decrypted and answered since the last reset.
  static std::size_t requests_seen() {
    return nlohmann::json::parse(sim_->get("/_sim/requests").body).size();
  }

  static test_support::SimProcess* sim_;
  static ClientIdentity* identity_;
};

test_support::SimProcess* RequestTls::sim_ = nullptr;
ClientIdentity* RequestTls::identity_ = nullptr;

TEST_F(RequestTls, TheServiceIsReachedWhenItsAuthorityIsTrusted) {
  ASSERT_TRUE(sim_->web_base().starts_with("https://"));
  trust_test_ca(true);
  for (const std::string& base : {sim_->web_base(), base_named("localhost")}) {
    SCOPED_TRACE(base);
    auto reply = get_markets(base);
    ASSERT_TRUE(reply) << reply.error().value.index();
    EXPECT_EQ(reply->status, 200);
  }
}

TEST_F(RequestTls, AnUnverifiedPeerIsARequestErrorAndNothingIsSent) {
  struct Row {
    std::string_view name;
    bool trusted;
    std::string host;
  };
  const Row rows[] = {{"authority not trusted", false, "127.0.0.1"},
                      {"host name not in the certificate", true, "elsewhere.localhost"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    trust_test_ca(row.trusted);
    const std::size_t before = requests_seen();
    auto reply = get_markets(base_named(row.host));
    ASSERT_FALSE(reply);
    EXPECT_TRUE(reply.error().is<RequestError::NetworkUnreachable>());
    EXPECT_EQ(requests_seen(), before);
  }
}

// A certificate that names the host in its common name alone is refused, for a name and for an
// address alike, as the stream refuses it: signing in to a service whose stream never opens helps
// no one.
TEST_F(RequestTls, ACommonNameAloneDoesNotNameThePeer) {
  for (const std::string host : {"127.0.0.1", "localhost"}) {
    SCOPED_TRACE(host);
    const test_support::SimProcess named({"--quiet", "--tls", "--tls-common-name-only", host});
    environment::Transport transport;
    transport.extra_ca_file = named.ca_file();
    environment::set_transport(transport);
    auto reply = get_markets(base_named(host, named));
    ASSERT_FALSE(reply) << reply->status;
    EXPECT_TRUE(reply.error().is<RequestError::NetworkUnreachable>());
  }
}

}  // namespace
}  // namespace data
