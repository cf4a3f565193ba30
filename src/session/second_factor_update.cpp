// The second-factor pages: security key, one-time code, recovery code.
#include <algorithm>

#include "data/session/account_requests.hpp"
#include "src/session/screen_updates.hpp"
#include "ui/perform.hpp"

namespace session::detail {
namespace {

using Page = SecondFactorForm;

// These three lift a page's message through both outer layers, so that update() can route it by
// screen and then by page.
SessionMessage key_message(SecurityKeyMessage m) { return {SecondFactorMessage{std::move(m)}}; }
SessionMessage code_message(CodeMessage m) { return {SecondFactorMessage{std::move(m)}}; }
SessionMessage recovery_message(RecoveryMessage m) { return {SecondFactorMessage{std::move(m)}}; }

// Starts an attempt with the page's own copies; the sender put in `slot` cancels the attempt
// whose sender was there.
ui::Command<SessionMessage> start_attempt(SessionEffects& effects, const Token& pending,
                                          const CredentialRequest& request,
                                          std::optional<CancelSender>& slot) {
  token::SecurityKeyAttempt attempt = token::start_u2f(effects.addresses(), pending, request, slot);
  // Read before the attempt is moved into race. The number travels with the outcome, which lets
  // the KeySigned handler tell this attempt from a later one.
  const std::uint64_t number = attempt.number;
  return ui::Command<SessionMessage>::perform(
      token::race(std::move(attempt)), [number](SecurityKeyOutcome outcome) {
        return key_message({SecurityKeyMessage::KeySigned{number, std::move(outcome)}});
      });
}

std::pair<Page::SecurityKey, ui::Command<SessionMessage>> start_security_key(
    SessionEffects& effects, Token pending, CredentialRequest request,
    std::optional<CancelSender> slot) {
  // The attempt must start before the moves below, because it reads pending and request, and it
  // fills slot with the sender that the page then keeps.
  auto command = start_attempt(effects, pending, request, slot);
  Page::SecurityKey page;
  page.pending = std::move(pending);
  page.request = std::move(request);
  page.sender = std::move(slot);
  return {std::move(page), std::move(command)};
}

// A new page starts with an empty code, a focused input and the Idle status, all from its member
// defaults; only the token has to be handed over.
Page::Code code_page(Token pending) {
  Page::Code page;
  page.pending = std::move(pending);
  return page;
}

Page::Recovery recovery_page(Token pending) {
  Page::Recovery page;
  page.pending = std::move(pending);
  return page;
}

// The one-time code keeps only its ASCII digits, in order.
data::Secret digits_of(const data::Secret& text) {
  // A pasted "123 456" becomes "123456", which is long enough to send. Reserving the full length
  // up front means the string never reallocates while it grows, so no outgrown buffers holding
  // part of the code are left behind.
  std::string digits;
  digits.reserve(text.size());
  for (char c : text.expose())
    if (c >= '0' && c <= '9') digits.push_back(c);
  return data::Secret(std::move(digits));
}

// The one-time code and recovery pages send one request at a time; its answer is the signed-in
// token, or an error the page shows.
template <class CodePage, class Wrap>
Update submitted(CodePage& page, boost::asio::awaitable<std::expected<Token, MfaError>> request,
                 Wrap wrap) {
  // Set before the command is returned, so a second Submit or an edit that comes before the answer
  // is ignored. It also drops the button state held by Idle. Each page passes its own wrap because
  // the answers are different message types.
  page.status.value = SubmitStatus::Submitting{};
  return {std::nullopt, ui::Command<SessionMessage>::perform(std::move(request), wrap)};
}

// Success leaves the status at Submitting, since the token makes the application leave these
// screens. An error is stored, scrolled into view and followed by a fresh Idle, which lets the
// user edit and send again.
template <class CodePage>
Update answered(CodePage& page, std::expected<Token, MfaError>& result) {
  if (result) return {std::move(*result), {}};
  page.error = std::move(result.error());
  page.error_reveal.ask();
  page.status.value = SubmitStatus::Idle{};
  return {};
}

// page refers to the object inside form.page. A handler that assigns form.page destroys it and
// must not touch page afterwards.
struct SecurityKeyApply {
  SecondFactorForm& form;
  Page::SecurityKey& page;
  SessionEffects& effects;

  Update operator()(SecurityKeyMessage::KeySigned& m) {
    // A superseded attempt's outcome says nothing about the current one.
    if (!page.sender || page.sender->attempt() != m.attempt) return {};
    // A failed signing keeps the page, its token and its request, so TryAgain can start over from
    // them.
    if (!m.result) {
      page.logging_in = false;
      page.status = KeyStatus{KeyStatus::Failed{std::move(m.result.error())}};
      return {};
    }
    // The login uses the token and credential that came with the signed assertion. The page's own
    // pending token stays untouched, as a retry or a move to recovery still needs it.
    page.logging_in = true;
    SignedAssertion& signed_assertion = *m.result;
    return {std::nullopt,
            ui::Command<SessionMessage>::perform(
                token::login_u2f(effects.addresses(), std::move(signed_assertion.pending),
                                 std::move(signed_assertion.credential)),
                [](std::expected<Token, data::RequestError> result) {
                  return key_message({SecurityKeyMessage::LoggedIn{std::move(result)}});
                })};
  }
  // The page keeps what a retry needs here too: a failed request changes the status line and ends
  // the logging-in state, and nothing else.
  Update operator()(SecurityKeyMessage::LoggedIn& m) {
    if (m.result) return {std::move(*m.result), {}};
    page.logging_in = false;
    page.status = KeyStatus{KeyStatus::RequestFailed{std::move(m.result.error())}};
    return {};
  }
  Update operator()(SecurityKeyMessage::TryAgain&) {
    // Passing page.sender both cancels the previous attempt and stores the new sender. If attempt
    // 3 is replaced by attempt 4, a late outcome numbered 3 no longer matches the sender and
    // KeySigned drops it.
    auto command = start_attempt(effects, page.pending, page.request, page.sender);
    page.status = KeyStatus{KeyStatus::Waiting{}};
    page.logging_in = false;
    return {std::nullopt, std::move(command)};
  }
  Update operator()(SecurityKeyMessage::UseAnotherMethod&) {
    // Set only when the sign-in offered a code besides the key; otherwise there is no page to go
    // to.
    if (!page.code_alternative) return {};
    // code_page takes the token by value, so it is copied out before the assignment destroys the
    // page that holds it.
    form.page = code_page(*page.code_alternative);  // drops the page: its attempt ends
    return {};
  }
  Update operator()(SecurityKeyMessage::LostDevice&) {
    // As above, the token is copied before its page goes. Recovery continues with the same pending
    // token as the key page.
    form.page = recovery_page(page.pending);
    return {};
  }
};

// Follows the same rule as the key page's visitor: page lives in form.page and is gone once that
// is assigned.
struct CodeApply {
  SecondFactorForm& form;
  Page::Code& page;
  SessionEffects& effects;

  Update operator()(CodeMessage::CodeChanged& m) {
    if (page.status.submitting()) return {};
    page.error.reset();
    // Filtering on each change means that the stored code, and so what is later sent, never holds
    // spaces or letters.
    page.code = digits_of(m.text);
    return {};
  }
  Update operator()(CodeMessage::Submit&) {
    // Checked here as well as by status, so an incomplete code never starts a request.
    if (page.status.submitting() || !page.code_complete()) return {};
    return submitted(page, token::login_totp(effects.addresses(), page.code, page.pending),
                     [](std::expected<Token, MfaError> result) {
                       return code_message({CodeMessage::LoggedIn{std::move(result)}});
                     });
  }
  Update operator()(CodeMessage::LoggedIn& m) { return answered(page, m.result); }
  Update operator()(CodeMessage::LostDevice&) {
    // A code being checked may complete the session on the service; its answer must land here.
    if (page.status.submitting()) return {};
    form.page = recovery_page(page.pending);
    return {};
  }
};

// Holds no form, because none of its handlers leads to another page.
struct RecoveryApply {
  Page::Recovery& page;
  SessionEffects& effects;

  Update operator()(RecoveryMessage::CodeChanged& m) {
    if (page.status.submitting()) return {};
    page.error.reset();
    // Stored exactly as typed, unlike the one-time code, so letters and separators survive. Any
    // text that is not empty counts as complete.
    page.recovery_code = std::move(m.text);
    return {};
  }
  Update operator()(RecoveryMessage::Submit&) {
    if (page.status.submitting() || !page.code_complete()) return {};
    return submitted(page,
                     token::recover_mfa(effects.addresses(), page.recovery_code, page.pending),
                     [](std::expected<Token, MfaError> result) {
                       return recovery_message({RecoveryMessage::Recovered{std::move(result)}});
                     });
  }
  Update operator()(RecoveryMessage::Recovered& m) { return answered(page, m.result); }
};

}  // namespace

std::pair<SecondFactorForm, ui::Command<SessionMessage>> open_second_factor(
    SecondFactorStart start, SessionEffects& effects) {
  // One overload for each way a sign-in can continue. The code page waits for input and so starts
  // with an empty command, while both key variants start an attempt at once.
  struct Open {
    SessionEffects& effects;
    std::pair<SecondFactorForm, ui::Command<SessionMessage>> operator()(
        SecondFactorStart::Code& s) {
      return {SecondFactorForm{code_page(std::move(s.pending))}, ui::Command<SessionMessage>{}};
    }
    std::pair<SecondFactorForm, ui::Command<SessionMessage>> operator()(
        SecondFactorStart::SecurityKey& s) {
      auto [page, command] =
          start_security_key(effects, std::move(s.pending), std::move(s.request), {});
      return {SecondFactorForm{std::move(page)}, std::move(command)};
    }
    std::pair<SecondFactorForm, ui::Command<SessionMessage>> operator()(
        SecondFactorStart::SecurityKeyOrCode& s) {
      auto [page, command] =
          start_security_key(effects, std::move(s.pending), std::move(s.request), {});
      // The code method has a pending token of its own, separate from the key's. It has to be
      // stored before the page is moved into the form, and its presence is what enables
      // UseAnotherMethod.
      page.code_alternative = std::move(s.code_pending);
      return {SecondFactorForm{std::move(page)}, std::move(command)};
    }
  };
  return std::visit(Open{effects}, start.value);
}

// Expects a message for the page being shown, which update() has checked by index; with any other,
// std::get would throw. The message is visited as an lvalue, so the handlers receive mutable
// references and can move tokens and secrets out of it.
Update update_second_factor(SecondFactorForm& form, SecondFactorMessage message,
                            SessionEffects& effects) {
  if (auto* page = std::get_if<Page::SecurityKey>(&form.page))
    return std::visit(SecurityKeyApply{form, *page, effects},
                      std::get<SecurityKeyMessage>(message.value).value);
  if (auto* page = std::get_if<Page::Code>(&form.page))
    return std::visit(CodeApply{form, *page, effects}, std::get<CodeMessage>(message.value).value);
  return std::visit(RecoveryApply{std::get<Page::Recovery>(form.page), effects},
                    std::get<RecoveryMessage>(message.value).value);
}

}  // namespace session::detail

namespace session {

// "12345" fails on length and "123456" passes. Typed text has already been through digits_of, so
// for it the length decides; the digit test keeps the rule true for a code set in any other way.
bool SecondFactorForm::Code::code_complete() const {
  constexpr std::size_t kShortestCode = 6;
  const auto text = code.expose();
  return text.size() >= kShortestCode &&
         std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace session
