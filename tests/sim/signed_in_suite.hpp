#pragma once
// A test suite whose tests share one local service, and the demo account signed in to it: started
// once for the suite, as a service start costs more than most of its tests.
#include <gtest/gtest.h>

#include "tests/sim/sim_client.hpp"
#include "tests/sim/sim_identity.hpp"
#include "tests/support/sim_process.hpp"

namespace sim_test {

class SignedInSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sim_ = new test_support::SimProcess({"--quiet", "--demo-mfa", "none"});
    identity_ = new data::ClientIdentity(identity_of(signed_in(*sim_)));
  }
  static void TearDownTestSuite() {
    delete identity_;
    identity_ = nullptr;
    delete sim_;
    sim_ = nullptr;
  }

  static inline test_support::SimProcess* sim_ = nullptr;
  static inline data::ClientIdentity* identity_ = nullptr;
};

}  // namespace sim_test
