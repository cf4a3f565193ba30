// The signed-out forms fed a batch of input at once, as a program a frame behind receives it:
// Tab moves on before the keys after it are typed, and a submit sends the text as typed up to
// it, the last keystroke included.
#include <gtest/gtest.h>

#include <functional>

#include "src/app/app.hpp"
#include "src/font.hpp"
#include "tests/app/fake_services.hpp"
#include "ui/testing/effects.hpp"
#include "ui/testing/harness.hpp"

namespace app {
namespace {

using ui::KeyCode;
using Events = std::vector<ui::Event>;
using session::CreateAccountForm;
using session::SecondFactorForm;
using session::SignInForm;

Events typed(std::string_view text) {
  Events out;
  for (char c : text)
    out.push_back(ui::keyboard::Event{ui::keyboard::CharacterReceived{char32_t(c)}});
  return out;
}
Events key(KeyCode code) {
  return {ui::keyboard::Event{ui::keyboard::KeyPressed{code, {}}},
          ui::keyboard::Event{ui::keyboard::KeyReleased{code, {}}}};
}
Events click(ui::Point at) {
  return {ui::mouse::Event{ui::mouse::CursorMoved{at}},
          ui::mouse::Event{ui::mouse::ButtonPressed{ui::MouseButton::Left}},
          ui::mouse::Event{ui::mouse::ButtonReleased{ui::MouseButton::Left}}};
}
Events batch(std::initializer_list<Events> parts) {
  Events out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

ui::typeset::Engine& engine() {
  static ui::typeset::Engine* e = [] {
    auto* made = new ui::typeset::Engine;
    for (const EmbeddedFont& f : embedded_fonts()) made->register_font(f.font.name, f.bytes);
    return made;
  }();
  return *e;
}

// The application on a signed-out screen, driven as the runner drives it without a window: the
// widgets and then the subscriptions see each event, and what they send is applied before the
// next event is routed. The commands the updates return are not run.
struct Driven {
  explicit Driven(session::SessionScreen shown) {
    app.screen.value = Screen::Session{std::move(shown)};
    h.emplace(engine(), ui::Size{1024, 768}, [this] { return app.view(); });
    fx.subscribe(app.subscription());
  }
  void deliver(Events events) {
    h->deliver_with(std::move(events),
                    [&](const ui::Event& event, ui::Routed routed, std::vector<Message>& messages) {
                      fx.publish(event, routed.status, routed.text_input_focused);
                      for (auto& m : fx.take()) messages.push_back(std::move(m));
                      for (auto& m : messages) (void)app.update(std::move(m));
                      fx.subscribe(app.subscription());
                      return !messages.empty();
                    });
  }
  // The centre of a button, as it is drawn before the batch.
  ui::Point button(std::string_view label) const {
    const auto found = h->find_button(label);
    EXPECT_TRUE(found) << label;
    return found ? found->bounds.center() : ui::Point{};
  }
  template <class Form>
  Form& form() {
    return std::get<Form>(std::get<Screen::Session>(app.screen.value).screen.value);
  }
  template <class Page>
  Page& page() {
    return std::get<Page>(form<SecondFactorForm>().page);
  }

  App app = App::create({dashboard::Local{}, std::make_shared<test::RecordingServices>()}).first;
  ui::test::Effects<Message> fx;
  std::optional<ui::test::Harness<Message>> h;
};

::testing::AssertionResult equal(std::string_view what, std::string_view actual,
                                 std::string_view expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << what << " is \"" << actual << "\", not \"" << expected << "\"";
}

// Text typed after Tab in the same batch goes into the next field.
TEST(AppInputBatch, TabMovesOnBeforeTheKeysAfterIt) {
  struct Row {
    const char* name;
    std::function<session::SessionScreen()> shown;
    Events typing;
    std::function<::testing::AssertionResult(Driven&)> check;
  };
  const Row rows[] = {
      {"sign-in", [] { return session::SessionScreen{SignInForm::make()}; },
       batch({typed("demo"), key(KeyCode::Tab), typed("vantorra")}),
       [](Driven& d) {
         auto& form = d.form<SignInForm>();
         if (auto r = equal("the user name", form.user_name, "demo"); !r) return r;
         return equal("the password", form.password.expose(), "vantorra");
       }},
      {"create account", [] { return session::SessionScreen{CreateAccountForm::make()}; },
       batch({typed("ann@example.com"), key(KeyCode::Tab), typed("ann"), key(KeyCode::Tab),
              typed("secret")}),
       [](Driven& d) {
         auto& form = d.form<CreateAccountForm>();
         if (auto r = equal("the email", form.email, "ann@example.com"); !r) return r;
         if (auto r = equal("the user name", form.user_name, "ann"); !r) return r;
         return equal("the password", form.password.expose(), "secret");
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Driven d(row.shown());
    d.deliver(row.typing);
    EXPECT_TRUE(row.check(d));
  }
}

// The last keystroke and Enter (or a click on the form's button) in one batch: the form sends
// what was typed, the last character included.
TEST(AppInputBatch, ASubmitRightAfterTheLastKeystrokeSendsTheWholeText) {
  // The forms with every field but the last one filled in, the last one focused and empty.
  const auto sign_in = [] {
    SignInForm form = SignInForm::make();
    form.user_name = "demo";
    form.user_name_input.unfocus();
    form.password_input.focus();
    return session::SessionScreen{std::move(form)};
  };
  const auto create = [] {
    CreateAccountForm form = CreateAccountForm::make();
    form.email = "ann@example.com";
    form.user_name = "ann";
    form.email_input.unfocus();
    form.password_input.focus();
    return session::SessionScreen{std::move(form)};
  };
  const auto code = [] {
    return session::SessionScreen{SecondFactorForm{SecondFactorForm::Code{}}};
  };
  const auto recovery = [] {
    return session::SessionScreen{SecondFactorForm{SecondFactorForm::Recovery{}}};
  };

  auto sent = [](Driven& d) -> ::testing::AssertionResult {
    auto& shown = std::get<Screen::Session>(d.app.screen.value).screen.value;
    if (auto* form = std::get_if<SignInForm>(&shown)) {
      if (!form->submitting()) return ::testing::AssertionFailure() << "no sign-in started";
      return equal("the password", form->password.expose(), "vantorra");
    }
    if (auto* form = std::get_if<CreateAccountForm>(&shown)) {
      if (!form->busy) return ::testing::AssertionFailure() << "no account requested";
      return equal("the password", form->password.expose(), "secret");
    }
    if (auto* page = std::get_if<SecondFactorForm::Code>(&std::get<SecondFactorForm>(shown).page)) {
      if (!page->status.submitting()) return ::testing::AssertionFailure() << "no code sent";
      return equal("the code", page->code.expose(), "123456");
    }
    auto& page = std::get<SecondFactorForm::Recovery>(std::get<SecondFactorForm>(shown).page);
    if (!page.status.submitting()) return ::testing::AssertionFailure() << "no code sent";
    return equal("the code", page.recovery_code.expose(), "vantorra-recovery-demo");
  };
  struct Row {
    const char* name;
    std::function<session::SessionScreen()> shown;
    const char* text;
    const char* button;  // none: Enter
  };
  const Row rows[] = {
      {"sign-in, Enter", sign_in, "vantorra", nullptr},
      {"sign-in, the button", sign_in, "vantorra", "Sign in"},
      {"create account, Enter", create, "secret", nullptr},
      {"create account, the button", create, "secret", "Create Account"},
      {"one-time code, Enter", code, "123456", nullptr},
      {"one-time code, the button", code, "123456", "Submit"},
      {"recovery code, Enter", recovery, "vantorra-recovery-demo", nullptr},
      {"recovery code, the button", recovery, "vantorra-recovery-demo", "Submit"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Driven d(row.shown());
    const Events submit = row.button ? click(d.button(row.button)) : key(KeyCode::Enter);
    d.deliver(batch({typed(row.text), submit}));
    EXPECT_TRUE(sent(d));
  }
}

}  // namespace
}  // namespace app
