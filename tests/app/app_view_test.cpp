/*
 * Drives the app without a window or real services and checks what its signed-out, loading and
 * logging-out pages describe and draw. The fixture starts an App at the sign-in form; a test then
 * writes the state it wants straight into app->screen or sends messages through update, and a
 * harness lays out app->view() for a given window size. Screen state has to be set before the
 * harness is made, or be followed by rebuild(), for the layout to reflect it. Helpers search the
 * resulting tree by kind or text and reach the scroll state of the page shown. The last test
 * checks the wording of sign-in errors without an App.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "src/app/app.hpp"
#include "src/app/sign_in_page.hpp"
#include "src/font.hpp"
#include "src/session/error_texts.hpp"
#include "tests/app/fake_services.hpp"
#include "ui/testing/harness.hpp"

namespace app {
namespace {

// Searches depth first, a parent before its children, and gives the first match or null. The
// pointer leads into d, which is why callers keep the tree in a local variable while they use the
// result.
const ui::Description* find_kind(const ui::Description& d, std::string_view kind) {
  if (d.kind == kind) return &d;
  for (const auto& c : d.children)
    if (auto* f = find_kind(c, kind)) return f;
  return nullptr;
}

// Appends to out without clearing it, in tree order. A match does not end the descent, so matching
// parts nested in one another are all collected.
void collect_kind(const ui::Description& d, std::string_view kind,
                  std::vector<ui::Rectangle>& out) {
  if (d.kind == kind) out.push_back(d.bounds);
  for (const auto& c : d.children) collect_kind(c, kind, out);
}

class AppViewTest : public ::testing::Test {
 protected:
  AppViewTest() {
    // Layout measures text with this engine, so the fonts have to be registered before a test
    // builds a harness.
    for (const EmbeddedFont& f : embedded_fonts()) engine.register_font(f.font.name, f.bytes);
    dashboard::Local local;
    local.logged_in_at = 1;
    auto services = std::make_shared<test::RecordingServices>();
    app.emplace(App::create({local, services}).first);
    app->update(services->keyring_answer());  // no stored session: the sign-in form
  }
  // The harness keeps a reference to the engine and a lambda holding this, so it must not outlive
  // the fixture. Each view comes from the app's current state.
  ui::test::Harness<Message> harness() {
    return ui::test::Harness<Message>(engine, {1024, 768}, [this] { return app->view(); });
  }
  ui::typeset::Engine engine;
  // Optional because the App comes from App::create, which the constructor body calls after the
  // fonts are registered.
  std::optional<App> app;
};

TEST_F(AppViewTest, LoadingPageIsTheCentredLogoAlone) {
  app->screen.value = Screen::Loading{};
  auto h = harness();
  const ui::Description tree = h.tree();
  const auto* logo = find_kind(tree, "logo");
  ASSERT_TRUE(logo);
  // Centred in the 1024 by 768 window: (1024 - 104) / 2 = 460 and (768 - 72) / 2 = 348.
  EXPECT_EQ(logo->bounds, (ui::Rectangle{460, 348, 104, 72}));
  // The version label that the sign-in and upgrade pages carry must be absent here.
  EXPECT_FALSE(h.find_text("v0.2.2"));
}

// While Log out saves the last edits the board is gone: the loading page takes no input.
TEST_F(AppViewTest, LoggingOutShowsTheLoadingPage) {
  Screen::Dashboard shown{{"VantorraDesktop", "0.2.2", {}}, app->dashboard_screen()};
  // With its own loading flag off, the dashboard has logging_out as the reason to show the loading
  // page.
  shown.dashboard.loading = false;
  shown.logging_out = true;
  app->screen.value = std::move(shown);
  auto h = harness();
  const ui::Description tree = h.tree();
  const auto* logo = find_kind(tree, "logo");
  ASSERT_TRUE(logo);
  EXPECT_EQ(logo->bounds, (ui::Rectangle{460, 348, 104, 72}));
  EXPECT_FALSE(find_kind(tree, "button"));
  EXPECT_FALSE(find_kind(tree, "pane_grid"));
}

TEST_F(AppViewTest, UpgradePageWithVersionLabel) {
  app->screen.value = Screen::UpgradeRequired{};
  auto h = harness();
  EXPECT_TRUE(h.find_text("Upgrade required"));
  EXPECT_TRUE(h.find_text("This version is no longer supported."));
  EXPECT_TRUE(h.find_text("v0.2.2"));
  auto button = h.find_button("Upgrade");
  ASSERT_TRUE(button);
  EXPECT_TRUE(button->enabled);
  // The click hands back the messages it produced. They are inspected and not passed to update, so
  // the app's state stays as it was.
  auto messages = h.click_button("Upgrade");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<Message::Upgrade>(messages[0].value));
}

TEST_F(AppViewTest, SignInButtonNeedsBothFields) {
  struct Row {
    const char* name;
    std::string user, password;
    bool enabled;
  };
  const Row rows[] = {{"empty", "", "", false},
                      {"user only", "ann", "", false},
                      {"password only", "", "pw", false},
                      {"both", "ann", "pw", true}};
  // The rows share one app, so each writes both fields and makes a new harness; nothing typed for
  // one row reaches the next.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto& screen = std::get<Screen::Session>(app->screen.value).screen;
    auto& form = std::get<session::SignInForm>(screen.value);
    form.user_name = row.user;
    form.password = data::Secret(row.password);
    auto h = harness();
    auto button = h.find_button("Sign in");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->enabled, row.enabled);
    EXPECT_TRUE(h.find_text("v0.2.2"));
  }
}

// After the service ended the session the page says why it shows, inside the form; a failed
// sign-in's error takes the place.
TEST_F(AppViewTest, TheFormSaysWhenTheSessionEnded) {
  const std::string ended = "Your session has ended. Please sign in again.";
  struct Row {
    const char* name;
    bool session_ended;
    // When set, this also decides whether the incorrect-password text is expected.
    std::optional<session::LoginError> error;
    bool says_ended;
  };
  const Row rows[] = {
      {"signed out by the user", false, std::nullopt, false},
      {"session ended", true, std::nullopt, true},
      {"session ended, then a wrong password", true,
       session::LoginError{session::LoginError::InvalidCredentials{}}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto& form =
        std::get<session::SignInForm>(std::get<Screen::Session>(app->screen.value).screen.value);
    form.session_ended = row.session_ended;
    form.error = row.error;
    auto h = harness();
    const auto said = h.find_text(ended);
    // An assertion rather than an expectation, because the position checks below read said when
    // the row expects the text.
    ASSERT_EQ(said.has_value(), row.says_ended);
    EXPECT_EQ(h.find_text("Username or password incorrect").has_value(), row.error.has_value());
    if (!said) continue;
    // Below the form's buttons, between their outer edges.
    const auto create = h.find_button("Create Account");
    const auto sign_in = h.find_button("Sign in");
    ASSERT_TRUE(create && sign_in);
    // y grows downwards, so the text starts at or below the button's lower edge. The last check of
    // this group uses 768, the window height of the fixture's harness.
    EXPECT_GE(said->bounds.y, sign_in->bounds.bottom());
    EXPECT_GE(said->bounds.x, create->bounds.x);
    EXPECT_LE(said->bounds.right(), sign_in->bounds.right());
    EXPECT_LE(said->bounds.bottom(), 768);
  }
}

TEST_F(AppViewTest, OnlyThePasswordFieldHoldsASecret) {
  // One entry for each text field in tree order: the user name first, then the password.
  EXPECT_EQ(ui::test::holds_secret(harness().tree()), (std::vector<bool>{false, true}));
}

TEST_F(AppViewTest, BusyFormShowsOnlySigningIn) {
  auto& form =
      std::get<session::SignInForm>(std::get<Screen::Session>(app->screen.value).screen.value);
  form.status = session::SignInForm::Submitting{};
  // An error is set along with the submitting status to show that the status wins: the error text
  // stays hidden until the form is no longer busy.
  form.error = session::LoginError{session::LoginError::InvalidCredentials{}};
  auto h = harness();
  EXPECT_TRUE(h.find_text("Signing in..."));
  EXPECT_FALSE(h.find_button("Sign in"));
  EXPECT_FALSE(h.find_button("Create Account"));
  EXPECT_FALSE(h.find_text("Username or password incorrect"));
}

// Builds a new token on each call, so the security key page can hold one in pending and another in
// code_alternative.
session::Token pending_token() {
  return session::Token{data::Secret(std::string_view("id")), data::Secret(std::string_view("a")),
                        data::Secret(std::string_view("t")), data::Secret(std::string_view("m")),
                        0};
}

// Each signed-out page with its longest content (an error shown, every button offered).
struct SignedOutPage {
  const char* name;
  // A factory rather than a finished Screen: the fitting test makes the page anew for each window
  // size, so no scroll offset is carried from one size to the next.
  std::function<Screen()> make;
  // The labels in the order all_buttons() reports them. The lists are compared whole, so an extra,
  // missing or moved button fails.
  std::vector<std::string> buttons;
};

std::vector<SignedOutPage> signed_out_pages() {
  using namespace session;
  auto sign_in = [] {
    SignInForm form;
    form.error = LoginError{LoginError::InvalidCredentials{}};
    return Screen{Screen::Session{SessionScreen{std::move(form)}}};
  };
  auto security_key = [] {
    SecondFactorForm::SecurityKey page;
    page.pending = pending_token();
    // The failed status and the code alternative below are set together so that the page offers
    // all three of its buttons, \"Try again\" and \"Use another method\" among them.
    page.status = KeyStatus{KeyStatus::Failed{SecurityKeyError{SecurityKeyError::WrongKey{}}}};
    page.code_alternative = pending_token();
    return Screen{Screen::Session{SessionScreen{SecondFactorForm{std::move(page)}}}};
  };
  auto code = [] {
    SecondFactorForm::Code page;
    page.pending = pending_token();
    page.error = MfaError{MfaError::InvalidCode{}};
    return Screen{Screen::Session{SessionScreen{SecondFactorForm{std::move(page)}}}};
  };
  auto recovery = [] {
    SecondFactorForm::Recovery page;
    page.pending = pending_token();
    page.error = MfaError{MfaError::InvalidCode{}};
    return Screen{Screen::Session{SessionScreen{SecondFactorForm{std::move(page)}}}};
  };
  auto create_account = [] {
    CreateAccountForm form;
    form.error = CreateAccountError{CreateAccountError::InvalidReply{}};
    return Screen{Screen::Session{SessionScreen{std::move(form)}}};
  };
  // \"Terms.\" is listed because the harness reports it among the buttons, so it has to meet the
  // same fitting rules as the others.
  return {{"sign-in", sign_in, {"Create Account", "Sign in"}},
          {"security key", security_key, {"Lost device?", "Use another method", "Try again"}},
          {"one-time code", code, {"Lost device?", "Submit"}},
          {"recovery code", recovery, {"Submit"}},
          {"create account", create_account, {"Terms.", "Create Account", "Sign in"}},
          {"upgrade required", [] { return Screen{Screen::UpgradeRequired{}}; }, {"Upgrade"}}};
}

// Returns a reference into screen, valid until the screen or its form is replaced. The lambda's
// explicit return type keeps it a reference, so writing the offset moves the real page. Each form
// type the session screen can hold must have a scroll member, or this does not compile. A screen
// that is neither an upgrade nor a session page makes std::get throw.
ui::ScrollableState& page_scroll(Screen& screen) {
  if (auto* upgrade = std::get_if<Screen::UpgradeRequired>(&screen.value)) return upgrade->scroll;
  return std::visit([](auto& form) -> ui::ScrollableState& { return form.scroll; },
                    std::get<Screen::Session>(screen.value).screen.value);
}

// Compares position as well as words, so the same words in two places count as two texts. Dropping
// repeats this way needs a text's bounds to be equal at each scroll offset.
bool same(const ui::test::FoundText& a, const ui::test::FoundText& b) {
  return a.text == b.text && a.bounds == b.bounds;
}

// From the smallest window up, a signed-out page scrolls where the window is lower than it; at
// some offset each of its buttons is drawn whole, its label inside its box and broken only
// between words; each field is at least a line of its text high; no field, button or the version
// label meets another.
TEST_F(AppViewTest, SignedOutPagesFitEveryWindowFromTheSmallest) {
  const ui::Size sizes[] = {{426, 240}, {426, 300}, {640, 360}, {800, 480}, {1024, 768}};
  // Measured without a width limit, so the text cannot wrap and the height is that of one line.
  const float line = engine.measure("Ag", engine.resolve(ui::Font::DEFAULT), 20, ui::kUnbounded)
                         .height;  // the fields' text, in the default font at 20
  for (const SignedOutPage& page : signed_out_pages()) {
    for (const ui::Size size : sizes) {
      SCOPED_TRACE(testing::Message() << page.name << " at " << size.width << "x" << size.height);
      app->screen = page.make();
      // Taken after the new page is in place, since assigning app->screen would leave an earlier
      // reference dangling.
      ui::ScrollableState& scroll = page_scroll(app->screen);
      ui::test::Harness<Message> h(engine, size, [this] { return app->view(); });

      // Every text drawn while the page is scrolled from its top to its bottom, each once.
      std::vector<ui::test::FoundText> drawn;
      // Steps of half a window make neighbouring views overlap, so a text cut by the edge in one
      // can be whole in the next. In a 240 high window whose page scrolls 150 at most, the offsets
      // tried are 0, 120 and 240; rebuild holds the last at 150, its texts are collected, and the
      // loop ends. The limit of 10000 stops a page that never holds.
      for (float offset = 0; offset < 10000; offset += size.height / 2) {
        scroll.offset = offset;
        h.rebuild();
        for (const auto& t : ui::test::texts(h.display_list()))
          if (std::ranges::none_of(drawn, [&](const auto& d) { return same(d, t); }))
            drawn.push_back(t);
        if (scroll.offset < offset) break;  // held at the bottom
      }

      std::vector<std::string> labels;
      std::vector<ui::Rectangle> boxes;
      for (const auto& b : h.all_buttons()) {
        labels.push_back(b.text);
        boxes.push_back(b.bounds);
        // The words alone could match a heading or other text on the page, so the label must also
        // lie inside the button's box.
        const auto label = std::ranges::find_if(drawn, [&](const auto& t) {
          return t.text == b.text && ui::test::lies_within(t.bounds, b.bounds);
        });
        ASSERT_NE(label, drawn.end()) << b.text;
        EXPECT_TRUE(ui::test::lies_within(ui::test::drawn_extent(engine, *label), b.bounds))
            << b.text;
        // A word wider than the label's box would have to be broken in the middle.
        EXPECT_LE(ui::test::widest_word(engine, *label), label->bounds.width) << b.text;
        // The height is left open because a page may be taller than the window and scroll;
        // sideways it must fit.
        EXPECT_TRUE(ui::test::lies_within(b.bounds, {0, 0, size.width, ui::kUnbounded}));
      }
      EXPECT_EQ(labels, page.buttons);
      std::vector<ui::Rectangle> fields;
      collect_kind(h.tree(), "text_input", fields);
      for (const ui::Rectangle& field : fields) {
        EXPECT_GE(field.height, line);
        boxes.push_back(field);
      }
      const auto version =
          std::ranges::find(drawn, std::string("v0.2.2"), &ui::test::FoundText::text);
      ASSERT_NE(version, drawn.end());
      boxes.push_back(ui::test::drawn_extent(engine, *version));
      // Visits each pair once. The boxes are stored as buttons, then fields, then the version
      // label, so the two numbers in a failure tell which parts met.
      for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = 0; j < i; ++j) {
          const ui::Rectangle overlap = boxes[i].intersection(boxes[j]);
          // The area is tested, so parts that merely share an edge pass.
          EXPECT_EQ(overlap.width * overlap.height, 0) << i << " meets " << j;
        }
    }
  }
}

// The part of the described tree of kind `kind` (or, for a text, saying `text`), the `nth`.
std::optional<ui::Rectangle> part(const ui::Description& d, std::string_view kind,
                                  std::string_view text = {}, std::size_t nth = 0) {
  // Matches are gathered in tree order and nth counts from zero. The result is a copy of the
  // bounds, so passing a temporary tree is fine.
  std::vector<const ui::Description*> found;
  // A std::function because the lambda has to call itself by name.
  std::function<void(const ui::Description&)> walk = [&](const ui::Description& x) {
    if (x.kind == kind && (text.empty() || x.text == text)) found.push_back(&x);
    for (const auto& c : x.children) walk(c);
  };
  walk(d);
  if (nth >= found.size()) return std::nullopt;
  return found[nth]->bounds;
}

// In the smallest window a signed-out page shows only in part: an error that comes, or the line
// saying why the page opened, scrolls into view; so does the field Tab moves to, up or down.
TEST_F(AppViewTest, InTheSmallestWindowAFormScrollsToItsErrorAndToTheFieldTabReaches) {
  using namespace session;
  const ui::Size size{426, 240};
  ui::test::Harness<Message> h(engine, size, [this] { return app->view(); });
  // Stands where the services would: the test sends their replies as messages too. The rebuild
  // lays the page out again before the offset is read.
  auto send = [&](SessionMessage m) {
    app->update(Message{Message::Session{std::move(m)}});
    h.rebuild();
  };
  // Whether the part lies whole in the window at the page's offset (the tree is unscrolled).
  auto in_view = [&](std::optional<ui::Rectangle> bounds) {
    const float offset = page_scroll(app->screen).offset;
    // A part at y 300 and 40 high is out of view at offset 0, as 340 exceeds 240, but in view at
    // offset 120, where it spans 180 to 220. A part that is not in the tree counts as out of view.
    return bounds && bounds->y - offset >= 0 && bounds->bottom() - offset <= size.height;
  };
  auto to_bottom = [&] {
    // Deliberately past the end; the rebuild holds the offset at the page's bottom.
    page_scroll(app->screen).offset = 10000;
    h.rebuild();
  };
  // Returns a reference, so assigning to form() swaps the form inside the app. That also brings a
  // new scroll state and ends the life of references to the old form.
  auto form = [&]() -> auto& { return std::get<Screen::Session>(app->screen.value).screen.value; };

  {
    SCOPED_TRACE("sign-in");
    send({SignInMessage{SignInMessage::UsernameChanged{"ann"}}});
    send({SignInMessage{SignInMessage::PasswordChanged{data::Secret(std::string_view("pw"))}}});
    send({SignInMessage{SignInMessage::Submit{}}});
    const std::string refused = "Username or password incorrect";
    // No reply has come yet, so the error text is not in the tree and part gives nothing.
    EXPECT_FALSE(in_view(part(h.tree(), "text", refused)));
    send({SignInMessage{SignInMessage::LoginResult{
        std::unexpected(LoginError{LoginError::InvalidCredentials{}})}}});
    EXPECT_TRUE(in_view(part(h.tree(), "text", refused)));

    page_scroll(app->screen).offset = 0;
    std::get<SignInForm>(form()).user_name_input.focus();
    h.rebuild();
    // Checks the starting point: from the top the first field shows and the second does not, so it
    // must be Tab that brings the second into view.
    ASSERT_TRUE(in_view(part(h.tree(), "text_input", {}, 0)));
    EXPECT_FALSE(in_view(part(h.tree(), "text_input", {}, 1)));
    send({SignInMessage{SignInMessage::TabPressed{}}});
    EXPECT_TRUE(in_view(part(h.tree(), "text_input", {}, 1)));
  }
  {
    SCOPED_TRACE("the session ended");
    SignInForm ended;
    ended.session_ended = true;
    form() = std::move(ended);
    // No message is sent here: laying out a form with session_ended set must be enough to scroll
    // to its line.
    h.rebuild();
    EXPECT_TRUE(in_view(part(h.tree(), "text", "Your session has ended. Please sign in again.")));
  }
  {
    SCOPED_TRACE("create account");
    form() = CreateAccountForm{};
    h.rebuild();
    send({CreateAccountMessage{CreateAccountMessage::Created{
        std::unexpected(CreateAccountError{CreateAccountError::Server{"Email taken"}})}}});
    EXPECT_TRUE(in_view(part(h.tree(), "text", "Email taken")));
    // From the password, the last field, Tab goes round to the email at the top.
    auto& create = std::get<CreateAccountForm>(form());
    // The email gives up focus before the password takes it, so the two are not focused together
    // when Tab is pressed.
    create.email_input.unfocus();
    create.password_input.focus();
    to_bottom();
    // Without this the last check could pass with no scrolling at all.
    ASSERT_FALSE(in_view(part(h.tree(), "text_input", {}, 0)));
    send({CreateAccountMessage{CreateAccountMessage::TabPressed{}}});
    EXPECT_TRUE(in_view(part(h.tree(), "text_input", {}, 0)));
  }
  {
    SCOPED_TRACE("one-time code");
    SecondFactorForm::Code page;
    page.pending = pending_token();
    form() = SecondFactorForm{std::move(page)};
    h.rebuild();
    // The wording comes from the app's own function, so this part checks the scrolling and not the
    // text itself.
    const std::string refused(mfa_error_text(MfaError{MfaError::InvalidCode{}}));
    send({SecondFactorMessage{
        CodeMessage{CodeMessage::LoggedIn{std::unexpected(MfaError{MfaError::InvalidCode{}})}}}});
    EXPECT_TRUE(in_view(part(h.tree(), "text", refused)));
  }
}

TEST(LoginErrorTextTest, Table) {
  using E = data::RequestError;
  // Wraps a request error in the sign-in error that carries it, so the rows below can name just
  // the inner case.
  auto failed = [](E::Value v) {
    return session::LoginError{session::LoginError::RequestFailed{E{std::move(v)}}};
  };
  // Shared by the errors a user cannot act on: a bad URL, a redirect and a reply that fails to
  // decode.
  const std::string_view generic =
      "You seem to have found a problem in the application. We are looking into it.";
  struct Row {
    session::LoginError error;
    std::string_view text;
  };
  const Row rows[] = {
      {failed(E::NetworkUnreachable{}),
       "Network unreachable. Please, check your connection and try again."},
      {failed(E::Timeout{}),
       "The request has timed out. Please, check your connection and try again."},
      {failed(E::Unknown{"x"}),
       "A problem has occurred during the request. Please, check your "
       "connection and try again."},
      {{session::LoginError::InvalidCredentials{}}, "Username or password incorrect"},
      {{session::LoginError::NoMfaMethods{}},
       "There are no available MFA methods for your account at this moment."},
      {failed(E::InvalidUrl{}), generic},
      {failed(E::Redirect{}), generic},
      {failed(E::DecodingFailed{"x"}), generic},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // The whole text is compared, so the detail \"x\" carried by the unknown and decoding errors
    // must not appear in what the user reads.
    EXPECT_EQ(session::login_error_text(row.error), row.text);
  }
}

}  // namespace
}  // namespace app
