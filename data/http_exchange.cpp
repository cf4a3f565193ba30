#include "data/http_exchange.hpp"

#include <malloc.h>
#include <openssl/crypto.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <boost/asio/associated_cancellation_slot.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/execution/context.hpp>
#include <boost/asio/execution/outstanding_work.hpp>
#include <boost/asio/execution_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/prefer.hpp>
#include <boost/asio/query.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/url/parse.hpp>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "data/environment.hpp"
#include "data/json.hpp"
#include "data/peer_name.hpp"
#include "data/stop.hpp"
#include "data/vector_registers.hpp"
#include "platform/thread_start.hpp"

namespace data::detail {
namespace asio = boost::asio;
namespace {

bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Delivers the outcome to the awaiting operation, on its own executor.
struct Completion {
  virtual ~Completion() = default;
  virtual void complete(Outcome outcome) = 0;
};

template <class Handler>
struct HandlerCompletion final : Completion {
  explicit HandlerCompletion(Handler h)
      : handler(std::move(h)),
        work(asio::prefer(asio::get_associated_executor(handler),
                          asio::execution::outstanding_work.tracked)) {}

  void complete(Outcome outcome) override {
    auto executor = work;
    asio::post(executor, [h = std::move(handler), o = std::move(outcome)]() mutable {
      asio::get_associated_cancellation_slot(h).clear();
      std::move(h)(std::move(o));
    });
  }

  Handler handler;
  decltype(asio::prefer(std::declval<asio::associated_executor_t<Handler>>(),
                        asio::execution::outstanding_work.tracked)) work;
};

// The transport's own memory: header lists, mime parts, the request it writes out and the
// buffers it reads into all pass cookies, passwords and codes. Every block is wiped before it
// goes back to the system allocator.
void wipe_block(void* block) noexcept {
  if (block != nullptr) OPENSSL_cleanse(block, malloc_usable_size(block));
}
void* wiping_malloc(std::size_t size) { return std::malloc(size); }
void wiping_free(void* block) {
  wipe_block(block);
  std::free(block);
}
void* wiping_realloc(void* block, std::size_t size) {
  if (block == nullptr) return std::malloc(size);
  if (size == 0) {
    wiping_free(block);
    return nullptr;
  }
  // Always a new block: realloc would free the old one (or a shrunk tail) as it is.
  void* moved = std::malloc(size);
  if (moved == nullptr) return nullptr;
  std::memcpy(moved, block, std::min(size, malloc_usable_size(block)));
  wiping_free(block);
  return moved;
}
char* wiping_strdup(const char* text) { return ::strdup(text); }
void* wiping_calloc(std::size_t count, std::size_t size) { return std::calloc(count, size); }

// The transport also builds requests and reads replies in buffers on the transfer thread's
// stack, which it leaves as they are, and copies them through the vector registers. Both are
// wiped below the loop's frame once exchanges have finished, before their outcomes go out: the
// awaiting side may release its secrets as soon as it has one.
constexpr std::size_t kScrubbedStack = std::size_t{256} * 1024;

class Waiters;

struct Transfer {
  Exchange exchange;
  std::shared_ptr<Waiters> waiters;  // of the context the awaiting operation runs on
  Outcome outcome;
  CURL* easy = nullptr;
  curl_slist* header_list = nullptr;
  curl_mime* mime = nullptr;
  std::string extra_ca_file;
  std::string host;  // the URL's host, for the peer's certificate
  char error_buffer[CURL_ERROR_SIZE] = {};
  bool in_header_block = false;
  bool finished = false;  // completed or cancelled; guarded by the engine's mutex
};

// Unpacking is offered for these encodings alone: their decoders keep a window of 32 KiB and
// expand at most about a thousand to one, where others may claim a window of many megabytes.
constexpr const char* kOfferedEncodings = "gzip, deflate";
// A body unpacked to more than this many times the bytes that came over the wire is refused, past
// the first mebibyte: JSON packs some five- to thirtyfold, a body made to exhaust memory a
// thousandfold.
constexpr std::size_t kMostExpansion = 200;
constexpr std::size_t kExpansionFreeBytes = std::size_t{1} << 20;
// A body buffer doubles up to this size, then takes the whole reply limit (see on_body).
constexpr std::size_t kDoublingBytes = std::size_t{1} << 20;

std::string too_large(std::size_t limit) {
  return "larger than the " + std::to_string(limit) + " bytes allowed";
}

bool offered_encoding(std::string_view name) {
  return ascii_iequals(name, "gzip") || ascii_iequals(name, "x-gzip") ||
         ascii_iequals(name, "deflate") || ascii_iequals(name, "identity");
}

// Why a body announced by these headers is not read; empty when it may be.
std::string refusal_of_head(const Transfer& t) {
  for (const auto& [name, value] : t.outcome.headers) {
    if (ascii_iequals(name, "Content-Length")) {
      std::uint64_t announced = 0;
      auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), announced);
      if (error == std::errc::result_out_of_range ||
          (error == std::errc{} && announced > t.exchange.reply_limit))
        return too_large(t.exchange.reply_limit);
    } else if (ascii_iequals(name, "Content-Encoding")) {
      std::string_view list = value;
      while (!list.empty()) {
        const std::size_t comma = std::min(list.find(','), list.size());
        std::string_view token = list.substr(0, comma);
        list.remove_prefix(std::min(comma + 1, list.size()));
        while (!token.empty() && (token.front() == ' ' || token.front() == '\t'))
          token.remove_prefix(1);
        while (!token.empty() && (token.back() == ' ' || token.back() == '\t'))
          token.remove_suffix(1);
        if (!token.empty() && !offered_encoding(token))
          return "encoded in a way that was not offered";
      }
    }
  }
  return {};
}

// The header lines of the current response; a new status line starts a new block, so only the
// final response's headers remain.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  std::size_t length = size * count;
  std::string_view line(data, length);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    t.outcome.headers.clear();
    t.outcome.head_complete = false;
    t.outcome.status = 0;
    auto space = line.find(' ');
    if (space != std::string_view::npos && line.size() >= space + 4) {
      long status = 0;
      for (std::size_t i = space + 1; i < space + 4; ++i) {
        char c = line[i];
        if (c < '0' || c > '9') return 0;
        status = status * 10 + (c - '0');
      }
      t.outcome.status = status;
    }
    t.in_header_block = true;
    return length;
  }
  if (line.empty()) {
    if (!t.in_header_block) return length;
    t.in_header_block = false;
    if (t.outcome.status >= 100 && t.outcome.status < 200) return length;  // interim answer
    t.outcome.head_complete = true;
    long s = t.outcome.status;
    // Only 2xx, 400 and 403 answers have a body the caller needs; stop the others at the head.
    if (!((s >= 200 && s < 300) || s == 400 || s == 403)) return 0;
    t.outcome.body_refused = refusal_of_head(t);
    return t.outcome.body_refused.empty() ? length : 0;
  }
  auto colon = line.find(':');
  if (colon != std::string_view::npos) {
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
      value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    t.outcome.headers.emplace_back(std::string(line.substr(0, colon)), WipedString(value));
  }
  return length;
}

// The body as it is unpacked, a piece at a time; a body that passes the reply limit or unpacks
// far beyond what came over the wire ends the exchange there.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  const std::size_t limit = t.exchange.reply_limit;
  if (length > limit - t.outcome.body.size()) {
    t.outcome.body_refused = too_large(limit);
    return 0;
  }
  const std::size_t unpacked = t.outcome.body.size() + length;
  if (unpacked > kExpansionFreeBytes) {
    curl_off_t wire = 0;
    curl_easy_getinfo(t.easy, CURLINFO_SIZE_DOWNLOAD_T, &wire);
    if (unpacked / kMostExpansion > static_cast<std::uint64_t>(std::max<curl_off_t>(wire, 0))) {
      t.outcome.body_refused =
          "unpacked to more than " + std::to_string(kMostExpansion) + " times its size";
      return 0;
    }
  }
  std::string& body = t.outcome.body;
  if (unpacked + json::kPaddingBytes > body.capacity() && unpacked > kDoublingBytes) {
    // Past the first mebibyte the buffer takes the whole limit at once. Its pages become resident
    // only as the body is written into them, so the body never costs more than the limit; by
    // doubling it would hold the old buffer beside one twice as large at each step, and leave
    // the smaller ones behind in the allocator.
    std::string whole;
    whole.reserve(limit + json::kPaddingBytes);
    whole.append(body);
    Secret::wipe_string(body);
    body.swap(whole);
  }
  // Room for the reader's padding comes with each growth; no unwiped copy is left behind, and
  // the buffer never grows past what the limit lets it hold.
  Secret::append_wiped(body, std::string_view(data, length), json::kPaddingBytes,
                       limit + json::kPaddingBytes);
  return length;
}

// Wipes a body buffer and frees it. The body only ever grew by appending, so wiping its written
// part is enough; wiping the rest of a buffer that took the whole limit would make all of it
// resident.
void release_body(std::string& body) {
  OPENSSL_cleanse(body.data(), body.size());
  std::string().swap(body);  // the buffer goes with the temporary, a plain string
}

// A body that took the whole limit but holds far less moves to a buffer of its own size, so that
// the full wipe on its later release stays within what it holds.
void fit_body(std::string& body) {
  if (body.capacity() <= kDoublingBytes || body.size() > body.capacity() / 2) return;
  std::string fitted;
  fitted.reserve(body.size() + json::kPaddingBytes);
  fitted.append(body);
  release_body(body);
  body.swap(fitted);
}

// Adds the configured authority to the ones the TLS library trusts by default, and checks the
// peer's name by the rule the stream uses too (curl's own check would accept a common name).
CURLcode on_ssl_context(CURL*, void* ssl_context, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  auto* context = static_cast<SSL_CTX*>(ssl_context);
  // Decrypted records hold sessions and codes: the TLS library wipes them once read.
  SSL_CTX_set_options(context, SSL_OP_CLEANSE_PLAINTEXT);
  if (!tls::require_peer_name(context, t.host)) return CURLE_PEER_FAILED_VERIFICATION;
  if (t.extra_ca_file.empty()) return CURLE_OK;
  X509_STORE* store = SSL_CTX_get_cert_store(context);
  if (X509_STORE_load_locations(store, t.extra_ca_file.c_str(), nullptr) != 1)
    return CURLE_SSL_CACERT_BADFILE;
  return CURLE_OK;
}

// The completions of the transfers awaited on one execution context. The context hands them back
// when it shuts down, before it is freed: from then on an outcome is dropped instead of posted to
// it, and the exchanges are abandoned.
class Waiters {
 public:
  // False when the context has already shut down; the completion is dropped then.
  bool add(const std::shared_ptr<Transfer>& transfer, std::unique_ptr<Completion> completion) {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    entries_.emplace(transfer.get(), Entry{transfer, std::move(completion)});
    return true;
  }

  // Posts under the lock, so the context cannot shut down half-way through.
  void deliver(Transfer& transfer, Outcome outcome) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(&transfer);
    if (it == entries_.end()) return;  // the context is gone
    it->second.completion->complete(std::move(outcome));
    entries_.erase(it);
  }

  void close();

 private:
  struct Entry {
    std::weak_ptr<Transfer> transfer;
    std::unique_ptr<Completion> completion;
  };
  std::mutex mutex_;
  bool closed_ = false;
  std::unordered_map<Transfer*, Entry> entries_;
};

class Engine {
 public:
  Engine() {
    if (curl_global_init_mem(CURL_GLOBAL_DEFAULT, wiping_malloc, wiping_free, wiping_realloc,
                             wiping_strdup, wiping_calloc) != CURLE_OK)
      stop_program("Create client");
    multi_ = curl_multi_init();
    if (!multi_) stop_program("Create client");
    thread_ = std::thread([this] {
      platform::on_thread_start();
      run();
    });
  }

  void submit(std::shared_ptr<Transfer> transfer) {
    {
      std::lock_guard lock(mutex_);
      added_.push_back(std::move(transfer));
    }
    curl_multi_wakeup(multi_);
  }

  void cancel(const std::shared_ptr<Transfer>& transfer) {
    {
      std::lock_guard lock(mutex_);
      if (transfer->finished) return;
      cancelled_.push_back(transfer);
    }
    curl_multi_wakeup(multi_);
  }

 private:
  void run() {
    for (;;) {
      take_commands();
      int running = 0;
      curl_multi_perform(multi_, &running);
      int left = 0;
      while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        Transfer* raw = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &raw);
        CURLcode code = message->data.result;
        finish(raw, code);
      }
      if (!finished_.empty()) {
        // From the loop's own frame, so the scrub reaches every frame the transport used.
        scrub_thread_traces<kScrubbedStack>();
        deliver_finished();
      }
      curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
  }

  void deliver_finished() {
    for (auto& transfer : finished_)
      transfer->waiters->deliver(*transfer, std::move(transfer->outcome));
    finished_.clear();
  }

  void take_commands() {
    std::deque<std::shared_ptr<Transfer>> added, cancelled;
    {
      std::lock_guard lock(mutex_);
      added.swap(added_);
      cancelled.swap(cancelled_);
    }
    for (auto& transfer : added) start(std::move(transfer));
    for (auto& transfer : cancelled) {
      auto it = active_.find(transfer.get());
      if (it == active_.end()) continue;
      finish(transfer.get(), CURLE_ABORTED_BY_CALLBACK);
    }
  }

  void start(std::shared_ptr<Transfer> transfer) {
    Transfer& t = *transfer;
    t.easy = curl_easy_init();
    if (!t.easy) stop_program("Create client");
    auto settings = environment::transport();
    t.extra_ca_file = settings.extra_ca_file;
    bool ok = configure(t, settings);
    active_.emplace(&t, std::move(transfer));
    if (!ok || curl_multi_add_handle(multi_, t.easy) != CURLM_OK) {
      finish(&t, ok ? CURLE_FAILED_INIT : CURLE_URL_MALFORMAT);
    }
  }

  static bool configure(Transfer& t, const environment::Transport& settings) {
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.error_buffer);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    if (curl_easy_setopt(e, CURLOPT_URL, t.exchange.url.c_str()) != CURLE_OK) return false;
    const auto url = boost::urls::parse_uri(t.exchange.url);
    if (url) t.host = url->host_address();
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);  // redirects are followed by the request core
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(settings.connect_timeout.count()));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.timeout.count()));
    // Every exchange has its connection to itself, closed when the exchange ends.
    curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, on_ssl_context);
    curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, &t);
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, kOfferedEncodings);
    curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);

    bool json = std::holds_alternative<RequestBody::Json>(t.exchange.body.value);
    for (const Header& header : t.exchange.headers) {
      if (json && ascii_iequals(header.name, "Content-Type")) continue;
      std::string line;
      line.reserve(header.name.size() + 2 + header.value.size());
      line += header.name;
      line += header.value.empty() ? ";" : ": ";  // "Name;" sends a header with an empty value
      line += header.value.expose();
      t.header_list = curl_slist_append(t.header_list, line.c_str());
      Secret::wipe_string(line);
    }
    if (json) t.header_list = curl_slist_append(t.header_list, "Content-Type: application/json");
    t.header_list = curl_slist_append(t.header_list, "Expect:");
    // curl adds Accept: */* unless told otherwise; keep the header set to what the caller built.
    t.header_list = curl_slist_append(t.header_list, "Accept:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.header_list);

    if (t.exchange.method == Method::Post) curl_easy_setopt(e, CURLOPT_POST, 1L);
    if (auto* body = std::get_if<RequestBody::Json>(&t.exchange.body.value)) {
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->text.size()));
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, body->text.c_str());
      if (t.exchange.method == Method::Get) curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "GET");
    } else if (auto* form = std::get_if<RequestBody::Form>(&t.exchange.body.value)) {
      t.mime = curl_mime_init(e);
      for (const FormField& field : form->fields) {
        curl_mimepart* part = curl_mime_addpart(t.mime);
        curl_mime_name(part, field.name.c_str());
        // NOLINTNEXTLINE(bugprone-suspicious-stringview-data-usage): the size goes with it
        curl_mime_data(part, field.value.expose().data(), field.value.size());
      }
      curl_easy_setopt(e, CURLOPT_MIMEPOST, t.mime);
      if (t.exchange.method == Method::Get) curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "GET");
    } else if (t.exchange.method == Method::Post) {
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, 0L);
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, "");
    }
    return true;
  }

  void finish(Transfer* raw, CURLcode code) {
    auto it = active_.find(raw);
    if (it == active_.end()) return;
    std::shared_ptr<Transfer> transfer = std::move(it->second);
    active_.erase(it);
    Transfer& t = *transfer;
    curl_multi_remove_handle(multi_, t.easy);
    curl_easy_cleanup(t.easy);  // closes the connection
    t.easy = nullptr;
    curl_slist_free_all(t.header_list);
    t.header_list = nullptr;
    curl_mime_free(t.mime);
    t.mime = nullptr;
    // The request's cookies and form go before the outcome is out, not whenever the last owner
    // of the transfer lets go of it.
    t.exchange.headers.clear();
    t.exchange.body = {};
    t.outcome.code = code;
    t.outcome.body_read = code == CURLE_OK;
    if (code != CURLE_OK)
      t.outcome.error_text = t.error_buffer[0] ? t.error_buffer : curl_easy_strerror(code);
    if (!t.outcome.body_refused.empty())
      release_body(t.outcome.body);  // freed at once
    else
      fit_body(t.outcome.body);
    {
      std::lock_guard lock(mutex_);
      t.finished = true;
    }
    finished_.push_back(std::move(transfer));
  }

  CURLM* multi_ = nullptr;
  std::thread thread_;
  std::mutex mutex_;
  std::deque<std::shared_ptr<Transfer>> added_;
  std::deque<std::shared_ptr<Transfer>> cancelled_;
  // Transfer thread only.
  std::unordered_map<Transfer*, std::shared_ptr<Transfer>> active_;
  std::vector<std::shared_ptr<Transfer>> finished_;  // outcomes not yet delivered
};

Engine& engine() {
  // Lives for the whole run: the transfer thread ends with the process.
  static Engine* instance = new Engine;
  return *instance;
}

void Waiters::close() {
  std::unordered_map<Transfer*, Entry> orphaned;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    orphaned.swap(entries_);
  }
  // Each is cancelled alone: the order does not matter.
  for (auto& [raw, entry] : orphaned)  // NOLINT(bugprone-nondeterministic-pointer-iteration-order)
    if (auto transfer = entry.transfer.lock()) engine().cancel(transfer);
  // The handlers, and the work they count, go here, while their context still stands.
}

// Tells a context's waiters when the context shuts down.
struct WaitersService final : asio::execution_context::service {
  using key_type = WaitersService;
  static inline asio::execution_context::id id;  // NOLINT(bugprone-throwing-static-initialization)
  explicit WaitersService(asio::execution_context& context)
      : service(context), waiters(std::make_shared<Waiters>()) {}
  void shutdown() override { waiters->close(); }
  std::shared_ptr<Waiters> waiters;
};

// Starts the transfer once the awaiting operation has its handler.
struct Initiation {
  std::shared_ptr<Transfer> transfer;

  template <class Handler>
  void operator()(Handler handler) const {
    auto executor = asio::get_associated_executor(handler);
    asio::execution_context& context = asio::query(executor, asio::execution::context);
    transfer->waiters = asio::use_service<WaitersService>(context).waiters;
    auto slot = asio::get_associated_cancellation_slot(handler);
    if (slot.is_connected()) {
      slot.assign([t = transfer](asio::cancellation_type) { engine().cancel(t); });
    }
    auto completion = std::make_unique<HandlerCompletion<Handler>>(std::move(handler));
    if (transfer->waiters->add(transfer, std::move(completion))) engine().submit(transfer);
  }
};

}  // namespace

// Not a coroutine itself: the operation holds the transfer, so no state of ours lives in a
// coroutine frame (g++ 12 destroys some such locals twice).
asio::awaitable<Outcome> perform(Exchange exchange) {
  auto transfer = std::make_shared<Transfer>();
  transfer->exchange = std::move(exchange);
  return asio::async_initiate<decltype(asio::use_awaitable), void(Outcome)>(
      Initiation{std::move(transfer)}, asio::use_awaitable);
}

}  // namespace data::detail
