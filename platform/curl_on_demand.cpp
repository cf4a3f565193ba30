// The libcurl functions the program calls, each loading libcurl on its first call. libcurl and
// what it pulls in (TLS, Kerberos, LDAP, SSH, IDN, ...) take a good part of a start to map and
// initialise, and the first window needs none of it: the first request comes from a network
// thread once the window is opening. Without libcurl every call fails with libcurl's own error
// values (no handle, CURLE_FAILED_INIT), which the callers already handle.
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>

namespace {

void* library() {
  static void* const handle = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  return handle;
}

// The function of that name in libcurl with the declared type, or null.
template <class F>
F* resolve(const char* name) {
  void* handle = library();
  return handle != nullptr ? reinterpret_cast<F*>(::dlsym(handle, name)) : nullptr;
}

}  // namespace

// Each function resolves its libcurl counterpart once (thread-safe static initialisation).
#define CURL_REAL(name) static auto* const real = resolve<decltype(name)>(#name)

extern "C" {

CURLcode curl_global_init_mem(long flags, curl_malloc_callback m, curl_free_callback f,
                              curl_realloc_callback r, curl_strdup_callback s,
                              curl_calloc_callback c) {
  CURL_REAL(curl_global_init_mem);
  return real ? real(flags, m, f, r, s, c) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init() {
  CURL_REAL(curl_easy_init);
  return real ? real() : nullptr;
}

void curl_easy_cleanup(CURL* curl) {
  CURL_REAL(curl_easy_cleanup);
  if (real) real(curl);
}

// The value's type follows from the option's number range, as libcurl reads it.
CURLcode(curl_easy_setopt)(CURL* curl, CURLoption option, ...) {
  CURL_REAL(curl_easy_setopt);
  if (!real) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, option);
  CURLcode result;
  // Object pointers and blobs are both passed as a pointer: the chain follows libcurl's ranges in
  // their order rather than merging the two.
  // NOLINTBEGIN(bugprone-branch-clone)
  if (option < CURLOPTTYPE_OBJECTPOINT)
    result = real(curl, option, va_arg(args, long));
  else if (option < CURLOPTTYPE_FUNCTIONPOINT)
    result = real(curl, option, va_arg(args, void*));
  else if (option < CURLOPTTYPE_OFF_T)
    result = real(curl, option, va_arg(args, void (*)()));
  else if (option < CURLOPTTYPE_BLOB)
    result = real(curl, option, va_arg(args, curl_off_t));
  else
    result = real(curl, option, va_arg(args, void*));
  // NOLINTEND(bugprone-branch-clone)
  va_end(args);
  return result;
}

// Every piece of information is written through a pointer.
CURLcode(curl_easy_getinfo)(CURL* curl, CURLINFO info, ...) {
  CURL_REAL(curl_easy_getinfo);
  if (!real) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, info);
  const CURLcode result = real(curl, info, va_arg(args, void*));
  va_end(args);
  return result;
}

CURLcode curl_easy_perform(CURL* curl) {
  CURL_REAL(curl_easy_perform);
  return real ? real(curl) : CURLE_FAILED_INIT;
}

const char* curl_easy_strerror(CURLcode code) {
  CURL_REAL(curl_easy_strerror);
  return real ? real(code) : "libcurl could not be loaded";
}

curl_mime* curl_mime_init(CURL* easy) {
  CURL_REAL(curl_mime_init);
  return real ? real(easy) : nullptr;
}

curl_mimepart* curl_mime_addpart(curl_mime* mime) {
  CURL_REAL(curl_mime_addpart);
  return real ? real(mime) : nullptr;
}

CURLcode curl_mime_name(curl_mimepart* part, const char* name) {
  CURL_REAL(curl_mime_name);
  return real ? real(part, name) : CURLE_FAILED_INIT;
}

CURLcode curl_mime_data(curl_mimepart* part, const char* data, size_t size) {
  CURL_REAL(curl_mime_data);
  return real ? real(part, data, size) : CURLE_FAILED_INIT;
}

void curl_mime_free(curl_mime* mime) {
  CURL_REAL(curl_mime_free);
  if (real) real(mime);
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
  CURL_REAL(curl_slist_append);
  return real ? real(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
  CURL_REAL(curl_slist_free_all);
  if (real) real(list);
}

CURLM* curl_multi_init() {
  CURL_REAL(curl_multi_init);
  return real ? real() : nullptr;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* curl) {
  CURL_REAL(curl_multi_add_handle);
  return real ? real(multi, curl) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* curl) {
  CURL_REAL(curl_multi_remove_handle);
  return real ? real(multi, curl) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
  CURL_REAL(curl_multi_perform);
  return real ? real(multi, running) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_poll(CURLM* multi, curl_waitfd extra[], unsigned int extra_count,
                          int timeout_ms, int* ready) {
  CURL_REAL(curl_multi_poll);
  return real ? real(multi, extra, extra_count, timeout_ms, ready) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_wakeup(CURLM* multi) {
  CURL_REAL(curl_multi_wakeup);
  return real ? real(multi) : CURLM_INTERNAL_ERROR;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* queued) {
  CURL_REAL(curl_multi_info_read);
  return real ? real(multi, queued) : nullptr;
}

}  // extern "C"
