#pragma once
// A subscription whose stream is a coroutine on the run time: started when its identity is first
// declared, cancelled when it is no longer declared. The identity is the tag alone.
#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <functional>
#include <memory>

#include "ui/subscription.hpp"

namespace app {

namespace detail {
// Spawns `body` on a strand of the run time; the handle cancels it.
std::unique_ptr<ui::RunningRecipe> spawn_stream(ui::RecipeContext& context,
                                                std::function<boost::asio::awaitable<void>()> body);
}  // namespace detail

template <class M>
class CoroutineRecipe final : public ui::Recipe<M> {
 public:
  using Body = std::function<boost::asio::awaitable<void>(std::function<void(M)> emit)>;
  CoroutineRecipe(std::uint64_t tag, Body body) : tag_(tag), body_(std::move(body)) {}
  void hash(ui::Hasher& h) const override { h.write(tag_); }
  std::unique_ptr<ui::RunningRecipe> start(ui::RecipeContext& context,
                                           std::function<void(M)> emit) override {
    return detail::spawn_stream(
        context, [body = body_, emit = std::move(emit)]() mutable { return body(emit); });
  }

 private:
  std::uint64_t tag_;
  Body body_;
};

template <class M>
ui::Subscription<M> coroutine_subscription(std::uint64_t tag,
                                           typename CoroutineRecipe<M>::Body body) {
  return ui::Subscription<M>::from_recipe(
      std::make_shared<CoroutineRecipe<M>>(tag, std::move(body)));
}

}  // namespace app
