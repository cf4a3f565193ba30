/*
 * Turns lists of markets and module types into searchable entries and tracks, for one search
 * field, which of them match the typed query. Each label is reduced once to a key, and a query is
 * split into words that must all occur somewhere in that key. Matches are positions into the
 * entries, so labels, keys and entries have to stay in the same order. Changing the query rebuilds
 * the matches and their labels and puts the highlight back at the start, from where the highlight
 * methods move it.
 */
#include "src/screen/dashboard/search.hpp"

#include <utf8proc.h>

#include <algorithm>

namespace dashboard {

namespace {

bool ascii_alphanumeric(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Appends the lower case of one code point. Only U+0130 lower-cases to more than one code point.
void append_lower(std::string& out, utf8proc_int32_t code_point) {
  // utf8proc_tolower gives back a single code point, so this one is written by hand as i followed
  // by the combining dot U+0307.
  if (code_point == 0x130) {
    out += "i\xcc\x87";
    return;
  }
  utf8proc_uint8_t encoded[4];
  const utf8proc_ssize_t n = utf8proc_encode_char(utf8proc_tolower(code_point), encoded);
  out.append(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(n));
}

// Splits at white space (ASCII and Unicode) and lower-cases each word.
void split_lower(std::string_view text, std::vector<std::string>& words) {
  // Counts the words found in this call; slots past it still hold words of the previous query.
  std::size_t used = 0;
  bool in_word = false;
  auto word = [&]() -> std::string& {
    // A slot is opened only when a character arrives, so leading, trailing and repeated white
    // space makes no empty words.
    if (!in_word) {
      if (used == words.size()) words.emplace_back();
      words[used].clear();
      ++used;
      in_word = true;
    }
    return words[used - 1];
  };
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(text.size());
  while (left > 0) {
    if (*bytes < 0x80) {
      const char c = static_cast<char>(*bytes);
      if (ascii_space(c))
        in_word = false;
      else
        word() += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
      ++bytes;
      --left;
      continue;
    }
    utf8proc_int32_t code_point = 0;
    const utf8proc_ssize_t length = utf8proc_iterate(bytes, left, &code_point);
    if (length <= 0) {  // an invalid byte stays as it is; no key holds it
      word() += static_cast<char>(*bytes);
      ++bytes;
      --left;
      continue;
    }
    const auto category = utf8proc_category(code_point);
    // U+0085 is a control character by category, not a separator, and needs its own test.
    if (category == UTF8PROC_CATEGORY_ZS || category == UTF8PROC_CATEGORY_ZL ||
        category == UTF8PROC_CATEGORY_ZP || code_point == 0x85)
      in_word = false;
    else
      append_lower(word(), code_point);
    bytes += length;
    left -= length;
  }
  // Drops leftovers: after a three-word query, a one-word query leaves used at 1 and the two old
  // words go.
  words.resize(used);
}

}  // namespace

std::string search_key(std::string_view display) {
  std::string key;
  key.reserve(display.size());
  for (const char c : display)
    if (ascii_alphanumeric(c)) key += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return key;
}

void query_words(std::string_view query, std::vector<std::string>& words) {
  split_lower(query, words);
}

SearchKeys::SearchKeys(std::vector<std::string> labels) {
  keys_.reserve(labels.size());
  // The keys are read from the labels before the next statement moves them away.
  for (const auto& label : labels) keys_.push_back(search_key(label));
  labels_ = std::make_shared<const std::vector<std::string>>(std::move(labels));
  every_entry_.resize(keys_.size());
  for (std::size_t i = 0; i < every_entry_.size(); ++i)
    every_entry_[i] = static_cast<std::uint32_t>(i);
}

SearchIndex::SearchIndex(std::shared_ptr<const SearchKeys> keys)
    : keys_(std::move(keys)), result_labels_(keys_->labels()) {}

// The old matches_ stay in place but go unread, since results() returns every entry while
// filtered_ is false.
void SearchIndex::match_all() {
  filtered_ = false;
  result_labels_ = keys_->labels();
}

void SearchIndex::set_query(std::string query) {
  highlighted = 0;
  query_ = std::move(query);
  query_words(query_, words_);
  // A query of white space alone lists everything, though query_ keeps the text as typed.
  if (words_.empty()) return match_all();
  filtered_ = true;
  matches_.clear();
  for (std::size_t i = 0; i < keys_->size(); ++i) {
    const std::string& key = keys_->key(i);
    // Words match in any order and inside longer runs: "usd xbt" finds the key "exaxbtusd".
    const bool all = std::all_of(words_.begin(), words_.end(), [&](const std::string& word) {
      return key.find(word) != std::string::npos;
    });
    if (all) matches_.push_back(static_cast<std::uint32_t>(i));
  }
  // An open drop-down list may still show the previous matches: they are replaced, not changed.
  auto shown = std::make_shared<std::vector<std::string>>();
  shown->reserve(matches_.size());
  for (const auto i : matches_) shown->push_back(keys_->label(i));
  result_labels_ = std::move(shown);
}

void SearchIndex::clear_query() {
  query_.clear();
  highlighted = 0;
  list.reset();
  match_all();
}

void SearchIndex::highlight_previous() {
  highlighted = highlighted && *highlighted > 0 ? *highlighted - 1 : 0;
}

// Stops at the last match without wrapping: with three results, 2 stays 2. Without results it
// gives 0, which highlighted_entry rejects.
void SearchIndex::highlight_next() {
  const std::size_t last = results().empty() ? 0 : results().size() - 1;
  highlighted = highlighted ? std::min(*highlighted + 1, last) : 0;
}

std::optional<std::size_t> SearchIndex::highlighted_entry() const {
  if (!highlighted || *highlighted >= results().size()) return std::nullopt;
  // Translates a place in the results to a place in the entries: with matches 4 and 9, highlight 1
  // gives entry 9.
  return results()[*highlighted];
}

std::shared_ptr<const MarketIndex> index_markets(const data::Catalogue& catalogue) {
  // Pointers are sorted so that each market is copied just once, below; they point into the
  // catalogue, which must outlive this call.
  std::vector<const data::Market*> order;
  order.reserve(catalogue.size());
  for (const auto& [id, market] : catalogue) order.push_back(&market);
  std::stable_sort(order.begin(), order.end(), [](const data::Market* a, const data::Market* b) {
    return data::listed_before(*a, *b);
  });
  std::vector<data::Market> entries;
  std::vector<std::string> labels;
  entries.reserve(order.size());
  labels.reserve(order.size());
  for (const data::Market* market : order) {
    entries.push_back(*market);
    labels.push_back(market->fmt());
  }
  return std::make_shared<const MarketIndex>(std::move(entries), std::move(labels));
}

SearchList<ModulePick> index_module_kinds(std::span<const ModulePick> picks) {
  std::vector<std::string> labels;
  labels.reserve(picks.size());
  for (const ModulePick pick : picks) labels.emplace_back(fmt(pick));
  return SearchList<ModulePick>(std::make_shared<const SearchEntries<ModulePick>>(
      std::vector<ModulePick>(picks.begin(), picks.end()), std::move(labels)));
}

}  // namespace dashboard
