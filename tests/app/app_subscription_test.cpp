/*
 * Checks which subscriptions the application asks for on each screen, which messages its key
 * binding gives, and how typed keys are shared between a focused field and that binding. The
 * subscription tests put a screen straight into the application and compare the identities of the
 * recipes it then returns. The last test sends real key events through a widget harness and passes
 * their routing on to the subscriptions, so both sources of messages are seen together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "src/app/app.hpp"
#include "src/app/key_binding.hpp"
#include "src/font.hpp"
#include "tests/app/fake_services.hpp"
#include "ui/testing/effects.hpp"
#include "ui/testing/harness.hpp"

namespace app {
namespace {

using Ids = std::set<std::uint64_t>;

// The services are declared before the application because its initialiser uses them, and members
// are initialised in order of declaration.
class AppSubscriptionTest : public ::testing::Test {
 protected:
  std::shared_ptr<test::RecordingServices> services = std::make_shared<test::RecordingServices>();
  App app = [this] {
    dashboard::Local local;
    local.logged_in_at = 1;
    App created = App::create({local, services}).first;
    // The keyring's answer is applied here, so the start-up step is over before a test sets a
    // screen of its own.
    created.update(services->keyring_answer());
    return created;
  }();

  // A set makes the comparison independent of the order of the recipes, but two recipes with one
  // identity would count once.
  Ids ids() const {
    auto v = app.subscription().identities();
    return Ids(v.begin(), v.end());
  }
  // Returns a reference into the current screen, so use it before the screen is replaced again.
  // The token text changes just the third secret of the token.
  dashboard::DashboardScreen& show_dashboard(bool loaded, std::string token_text = "t") {
    session::Token token{data::Secret(std::string("i")), data::Secret(std::string("a")),
                         data::Secret(token_text), data::Secret(std::string("m")), 0};
    Screen::Dashboard d{{"VantorraDesktop", "0.2.2", token}, app.dashboard_screen()};
    d.dashboard.loading = !loaded;
    app.screen.value = std::move(d);
    return std::get<Screen::Dashboard>(app.screen.value).dashboard;
  }
};

// std::includes needs both ranges sorted, which std::set provides.
bool contains_all(const Ids& big, const Ids& small) {
  return std::includes(big.begin(), big.end(), small.begin(), small.end());
}

TEST_F(AppSubscriptionTest, SetsPerScreen) {
  app.screen.value = Screen::Loading{};
  // The set taken on the loading page is the baseline the other screens are compared with.
  const Ids always = ids();
  EXPECT_EQ(always.size(), 4u);  // resizes, app keys, close requests, hourly re-check

  app.screen.value = Screen::UpgradeRequired{};
  EXPECT_EQ(ids(), always);

  app.screen.value = Screen::Session{session::SessionScreen{session::SignInForm{}}};
  const Ids sign_in = ids();
  EXPECT_EQ(sign_in.size(), 5u);
  EXPECT_TRUE(contains_all(sign_in, always));

  app.screen.value = Screen::Session{session::SessionScreen{session::CreateAccountForm{}}};
  const Ids create = ids();
  EXPECT_EQ(create.size(), 5u);
  // Both forms add one recipe to the four, but not the same one, so moving between them replaces
  // it.
  EXPECT_NE(create, sign_in);

  auto& loading = show_dashboard(false);
  // An edit stamp is set during loading to show that an unsaved change alone does not start the
  // autosave.
  loading.changed_at = ui::Instant(std::chrono::seconds(5));
  const Ids while_loading = ids();
  EXPECT_EQ(while_loading.size(),
            7u);  // + stream, dashboard keys and wheel; no autosave, no release

  auto& loaded = show_dashboard(true);
  const Ids idle = ids();
  EXPECT_EQ(idle.size(), 8u);  // + release check
  EXPECT_TRUE(contains_all(idle, while_loading));

  loaded.changed_at = ui::Instant(std::chrono::seconds(5));
  loaded.saved_at = loaded.changed_at;
  EXPECT_EQ(ids(), idle);  // equal stamps: no autosave
  // One nanosecond is enough: the autosave depends on the two stamps differing, not on how far
  // apart they are.
  loaded.changed_at += std::chrono::nanoseconds(1);
  const Ids unsaved = ids();
  EXPECT_EQ(unsaved.size(), 9u);
  // A save in progress takes the autosave recipe away again although the stamps still differ,
  // which brings the count from 9 back to 8.
  loaded.saving = true;
  EXPECT_EQ(ids(), idle);
}

// Replacing the session's Token keeps every dashboard recipe running.
TEST_F(AppSubscriptionTest, TokenChangeKeepsIdentities) {
  // The two dashboards differ in the token text alone. If an identity depended on it, the recipe
  // would be stopped and started again at each new token.
  show_dashboard(true, "first");
  const Ids before = ids();
  show_dashboard(true, "second");
  EXPECT_EQ(ids(), before);
}

// The bindings act on key release and accept modifiers: Ctrl+R gives the same message as R.
// Presses and characters give none.
TEST(AppKeyBindingTest, ReleasesOnlyModifiersIgnored) {
  using ui::KeyCode;
  using ui::keyboard::KeyPressed;
  using ui::keyboard::KeyReleased;
  struct Row {
    const char* name;
    ui::keyboard::Event event;
    // The index of the expected alternative in the Message variant, or empty for no message.
    // Reordering the alternatives of Message changes these numbers.
    std::optional<std::size_t> message;
  };
  const ui::Modifiers ctrl{.control = true}, shift{.shift = true}, alt{.alt = true};
  const Row rows[] = {
      {"R released", KeyReleased{KeyCode::R, {}}, 11},
      {"Ctrl+R released", KeyReleased{KeyCode::R, ctrl}, 11},
      {"Shift+R released", KeyReleased{KeyCode::R, shift}, 11},
      {"R pressed", KeyPressed{KeyCode::R, {}}, std::nullopt},
      {"Alt+F11 released", KeyReleased{KeyCode::F11, alt}, 12},
      {"Escape released", KeyReleased{KeyCode::Escape, {}}, 13},
      {"Escape pressed", KeyPressed{KeyCode::Escape, {}}, std::nullopt},
      {"other key", KeyReleased{KeyCode::T, {}}, std::nullopt},
      {"character", ui::keyboard::CharacterReceived{U'r'}, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto m = app_key_binding(row.event);
    EXPECT_EQ(m.has_value(), row.message.has_value());
    // Both sides are checked before they are read, so a row with a missing message fails above
    // without dereferencing an empty optional.
    if (m && row.message) {
      EXPECT_EQ(m->value.index(), *row.message);
    }
  }
}

// Keys typed into a field of the sign-in form are the field's: a typed "r" reloads no theme,
// while Tab still moves on to the next field, and F11, which no field uses, still toggles full
// screen.
TEST(AppKeys, TypingIntoASignInFieldReloadsNoTheme) {
  // The engine and its fonts are set up once and shared by both rounds of the loop.
  ui::typeset::Engine engine;
  for (const EmbeddedFont& f : embedded_fonts()) engine.register_font(f.font.name, f.bytes);
  using ui::KeyCode;
  using ui::keyboard::CharacterReceived;
  using ui::keyboard::KeyPressed;
  using ui::keyboard::KeyReleased;
  using Key = ui::keyboard::Event;
  // A key stroke as it arrives: press, character, release. The field uses the character, while the
  // theme binding would act on the release that follows it.
  const std::vector<ui::Event> typed_r = {Key{KeyPressed{KeyCode::R, {}}},
                                          Key{CharacterReceived{U'r'}},
                                          Key{KeyReleased{KeyCode::R, {}}}};
  const std::vector<ui::Event> tab = {Key{KeyPressed{KeyCode::Tab, {}}},
                                      Key{KeyReleased{KeyCode::Tab, {}}}};
  const std::vector<ui::Event> f11 = {Key{KeyPressed{KeyCode::F11, {}}},
                                      Key{KeyReleased{KeyCode::F11, {}}}};
  for (const bool field_focused : {true, false}) {
    SCOPED_TRACE(field_focused ? "the user name field focused" : "no field focused");
    dashboard::Local local;
    local.logged_in_at = 1;
    App app = App::create({local, std::make_shared<test::RecordingServices>()}).first;
    session::SignInForm form;
    // A new form starts with its user name field focused, so just the unfocused round has to
    // change it.
    if (!field_focused) form.user_name_input.unfocus();
    app.screen.value = Screen::Session{session::SessionScreen{std::move(form)}};
    ui::test::Harness<Message> h(engine, {1024, 768}, [&] { return app.view(); });
    ui::test::Effects<Message> fx;
    fx.subscribe(app.subscription());
    // The order matters: the widgets get the batch first, and the subscriptions then need the
    // routing it left in last_routed() to tell which events a field has used. The messages are
    // returned without being applied, so the three batches of a round meet the same application
    // state.
    auto send = [&](const std::vector<ui::Event>& batch) {
      auto messages = h.send(batch);
      fx.publish(batch, h.last_routed());
      for (auto& m : fx.take()) messages.push_back(std::move(m));
      return messages;
    };
    // The predicate gets the variant inside the message, so it can test the alternative directly.
    auto any = [](const std::vector<Message>& messages, auto is) {
      return std::ranges::any_of(messages, [&](const Message& m) { return is(m.value); });
    };
    const auto reload = [](const auto& v) {
      return std::holds_alternative<Message::ReloadTheme>(v);
    };
    const auto form_message = [](const auto& v) {
      return std::holds_alternative<Message::Session>(v);
    };
    const auto after_r = send(typed_r);
    // The two checks on "r" are opposites: it goes either to the field or to the theme binding,
    // never to both.
    EXPECT_EQ(any(after_r, reload), !field_focused);
    EXPECT_EQ(any(after_r, form_message), field_focused);  // the typed name
    // Tab is expected to reach the form in both rounds, also when no field has the focus.
    EXPECT_TRUE(any(send(tab), form_message));
    EXPECT_TRUE(any(send(f11), [](const auto& v) {
      return std::holds_alternative<Message::ToggleFullscreen>(v);
    }));
  }
}

}  // namespace
}  // namespace app
