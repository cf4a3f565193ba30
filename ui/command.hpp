#pragma once
// Command<M>: asynchronous work an update asks for. Each task ends in one message, which reaches
// update on the main thread in completion order. `perform` (ui/perform.hpp) turns an asio
// awaitable into a task.
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace ui {

class Runtime;

template <class M>
class Command {
 public:
  // Starts the task on the run time; `deliver` may be called from any thread, once.
  using Task = std::function<void(Runtime&, std::function<void(M)> deliver)>;

  Command() = default;
  static Command none() { return {}; }
  static Command batch(std::vector<Command> commands) {
    Command all;
    for (auto& c : commands)
      for (auto& t : c.tasks_) all.tasks_.push_back(std::move(t));
    return all;
  }
  // A message delivered as soon as the command starts.
  static Command done(M message) {
    Command c;
    c.tasks_.push_back(
        [m = std::move(message)](Runtime&, std::function<void(M)> deliver) { deliver(m); });
    return c;
  }
  // Runs an asio awaitable on the run time and maps its result (nothing for awaitable<void>)
  // to a message. Defined in ui/perform.hpp.
  template <class Awaitable, class F>
  static Command perform(Awaitable task, F mapper);

  template <class F>
  Command<std::invoke_result_t<F&, M>> map(F f) && {
    using N = std::invoke_result_t<F&, M>;
    Command<N> out;
    auto shared = std::make_shared<F>(std::move(f));
    for (auto& t : tasks_) {
      out.push([t = std::move(t), shared](Runtime& rt, std::function<void(N)> deliver) {
        t(rt, [shared, deliver = std::move(deliver)](M m) { deliver((*shared)(std::move(m))); });
      });
    }
    return out;
  }

  void push(Task task) { tasks_.push_back(std::move(task)); }
  bool empty() const { return tasks_.empty(); }
  std::size_t size() const { return tasks_.size(); }
  std::vector<Task> take() { return std::exchange(tasks_, {}); }

 private:
  std::vector<Task> tasks_;
};

}  // namespace ui
