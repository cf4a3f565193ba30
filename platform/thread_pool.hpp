#pragma once
// An asio thread pool whose threads run on_thread_start() before any work: asio starts a pool's
// threads without a hook, so the threads are ours and join the pool once prepared.
#include <boost/asio/thread_pool.hpp>
#include <cstddef>
#include <thread>
#include <vector>

#include "platform/thread_start.hpp"

namespace platform {

class ThreadPool {
 public:
  explicit ThreadPool(std::size_t threads) {
    try {
      for (std::size_t i = 0; i < threads; ++i)
        threads_.emplace_back([this] {
          on_thread_start();
          pool_.attach();
        });
    } catch (...) {
      stop_and_join();
      throw;
    }
  }
  ~ThreadPool() { stop_and_join(); }
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  boost::asio::thread_pool& pool() { return pool_; }
  // Stops the pool, dropping work not yet started, and waits for its threads.
  void stop_and_join() {
    pool_.stop();
    for (std::thread& thread : threads_)
      if (thread.joinable()) thread.join();
  }

 private:
  boost::asio::thread_pool pool_{0};
  std::vector<std::thread> threads_;
};

}  // namespace platform
