#pragma once
// The loading page: the large logo alone, centred in all the space there is.
#include "src/widget/logo.hpp"
#include "ui/widget/container.hpp"

namespace widget {

template <class M>
ui::Element<M> loading_page(const Palette& palette) {
  return ui::Container<M>(ui::Element<M>(Logo::loading(palette)))
      .width(ui::Length::Fill)
      .height(ui::Length::Fill)
      .center_x()
      .center_y();
}

}  // namespace widget
