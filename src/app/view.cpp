// The window's widget tree: one page per screen, in a root container that gives every text the
// palette's text colour.
#include "src/session/view.hpp"

#include "src/app/app.hpp"
#include "src/app/mappers.hpp"
#include "src/app/sign_in_page.hpp"
#include "src/font.hpp"
#include "src/style/button.hpp"
#include "src/style/container.hpp"
#include "src/style/scrollbar.hpp"
#include "src/widget/brand_header.hpp"
#include "src/widget/loading_page.hpp"
#include "ui/widget/container.hpp"
#include "ui/widget/flex.hpp"
#include "ui/widget/scrollable.hpp"
#include "ui/widget/text.hpp"

namespace app {

namespace {

// Bundles palette and theme for the views that need both; pages that need colours alone get the
// palette.
ThemeHandle theme_of(const App& app) { return {app.palette, app.theme}; }

template <class M>
ui::Element<M> centred(ui::Element<M> page) {
  // The container fills the space offered, since one shrunk to its page would leave no room to
  // centre it in.
  return ui::Container<M>(std::move(page))
      .width(ui::Length::Fill)
      .height(ui::Length::Fill)
      .center_x()
      .center_y();
}

// The page centred above the running version at the window's lower right. In a window lower
// than both they scroll together, so that every field and button can be reached whole.
ui::Element<Message> scrolling_page(ui::ScrollableState& scroll,
                                    const session::semver::Version& version,
                                    ui::Element<Message> page, const Palette& palette) {
  auto label = ui::text("v" + release::version_display(version))
                   .width(ui::Length::Fill)
                   .horizontal_alignment(ui::HorizontalAlignment::Right);
  // Shrink keeps the footer at its own height and leaves the remaining height to the centred page,
  // which fills. The full width is what lets the label sit at the right edge.
  auto footer = ui::Container<Message>(ui::Element<Message>(std::move(label)))
                    .padding(20)
                    .width(ui::Length::Fill)
                    .height(ui::Length::Shrink);
  return ui::scrollable<Message>(scroll)
      .push(centred(std::move(page)))
      .push(std::move(footer))
      .width(ui::Length::Fill)
      .height(ui::Length::Fill)
      .style(ScrollbarStyle{palette});
}

// Yields UpgradePressed, which App::view lifts with upgrade_message. The screen is mutable because
// the button's state is kept in it.
ui::Element<UpgradePressed> upgrade_required_page(Screen::UpgradeRequired& screen,
                                                  const Palette& palette) {
  using M = UpgradePressed;
  auto label = ui::text("Upgrade")
                   .font(Font::DM_SANS_REGULAR)
                   .size(20)
                   .horizontal_alignment(ui::HorizontalAlignment::Center);
  auto upgrade = ui::button<M>(screen.upgrade_button, ui::Element<M>(std::move(label)))
                     .padding(10)
                     .style(PrimaryButtonStyle{palette})
                     .on_press(UpgradePressed{});
  auto body =
      ui::column<M>({ui::text("Upgrade required").font(Font::DM_SANS_REGULAR).size(22),
                     ui::text("This version is no longer supported.").font(Font::DM_SANS_REGULAR),
                     std::move(upgrade)})
          .spacing(10);
  return ui::column<M>({widget::brand_header<M>(palette), std::move(body)}).spacing(40).width(325);
}

}  // namespace

// The signed-out page shown, its messages lifted to the session screen's.
struct SessionPage {
  // A form's message is lifted twice: here from the form's own type to SessionMessage, then in
  // App::view by wrap_session_message to the App's Message. The overloads take the forms by
  // mutable reference, as their widgets keep state there.
  App& app;
  ui::Element<session::SessionMessage> operator()(session::SignInForm& form) const {
    return sign_in_page(form, *app.palette).map(&session::wrap_sign_in_message);
  }
  ui::Element<session::SessionMessage> operator()(session::SecondFactorForm& form) const {
    return session::view_second_factor(form, theme_of(app))
        .map(&session::wrap_second_factor_message);
  }
  ui::Element<session::SessionMessage> operator()(session::CreateAccountForm& form) const {
    return session::view_create_account(form, theme_of(app))
        .map(&session::wrap_create_account_message);
  }
};

// Builds the whole tree from the current screen: Page picks the page and lifts its messages to
// Message, and the root container is wrapped around the result. It is not const because widgets
// are given references to state kept in the screens, such as scroll positions and buttons. The
// palette must be set before the first call, as it is dereferenced for the root container whatever
// the screen.
ui::Element<Message> App::view() {
  struct Page {
    App& app;
    ui::Element<Message> operator()(Screen::Loading&) {
      return widget::loading_page<Message>(*app.palette);
    }
    ui::Element<Message> operator()(Screen::Session& s) {
      auto page = std::visit(SessionPage{app}, s.screen.value);
      // A second visit fetches the scroll state of the same form, so each form keeps its own
      // position and must have a member named scroll. The explicit return type matters: without it
      // the lambda would return a copy rather than a reference to the form's state.
      auto& scroll = std::visit([](auto& form) -> ui::ScrollableState& { return form.scroll; },
                                s.screen.value);
      return scrolling_page(scroll, app.release_info.version, page.map(&wrap_session_message),
                            *app.palette);
    }
    ui::Element<Message> operator()(Screen::UpgradeRequired& s) {
      // This screen is no session form, so it brings a scroll state of its own.
      auto page = upgrade_required_page(s, *app.palette);
      return scrolling_page(s.scroll, app.release_info.version, page.map(&upgrade_message),
                            *app.palette);
    }
    ui::Element<Message> operator()(Screen::Dashboard& d) {
      // Logging out: the board takes no more input while its last edits are saved.
      if (d.logging_out) return widget::loading_page<Message>(*app.palette);
      // The dashboard lays itself out: unlike the pages above it gets neither the outer scrolling
      // nor the version footer.
      return d.dashboard.view(theme_of(app)).map(&wrap_dashboard_message);
    }
  };
  auto page = std::visit(Page{*this}, screen.value);
  // The text colour set here is a default; a text with a colour of its own, such as the sign-in
  // error, keeps it.
  return ui::Container<Message>(std::move(page))
      .width(ui::Length::Fill)
      .height(ui::Length::Fill)
      .style(TextContainerStyle{*palette});
}

}  // namespace app
