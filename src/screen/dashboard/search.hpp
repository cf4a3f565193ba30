#pragma once
// Searchable lists of markets and module types: every entry gets a key of its ASCII letters and
// digits, lower-cased, once when its entries are indexed; a query matches the entries whose key
// holds every query word. The entries and keys are shared; each search field keeps its own
// query, matches and highlighted match.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/dashboard/options.hpp"
#include "data/market.hpp"
#include "ui/widget/menu.hpp"
#include "ui/widget/text_input.hpp"

namespace dashboard {

// The key of a display text: its ASCII letters and digits, lower-cased ("exa XBT-USD" ->
// "exaxbtusd").
std::string search_key(std::string_view display);

// The words of a query: lower-cased (full Unicode mapping), split at white space, empty ones
// dropped. Written into `words`, whose storage is reused.
void query_words(std::string_view query, std::vector<std::string>& words);

// The fixed part of a searchable list: the entries' display texts and keys, made once per list
// of entries and shared by every search field over them, none of which changes it.
class SearchKeys {
 public:
  // `labels` are the entries' display texts in entry order.
  explicit SearchKeys(std::vector<std::string> labels);

  std::size_t size() const { return keys_.size(); }
  const std::string& label(std::size_t entry) const { return (*labels_)[entry]; }
  const std::string& key(std::size_t entry) const { return keys_[entry]; }
  const std::shared_ptr<const std::vector<std::string>>& labels() const { return labels_; }
  // Every position in entry order: the matches of a query without words.
  const std::vector<std::uint32_t>& every_entry() const { return every_entry_; }

 private:
  std::vector<std::string> keys_;
  std::shared_ptr<const std::vector<std::string>> labels_;
  std::vector<std::uint32_t> every_entry_;
};

template <class T>
struct SearchEntries : SearchKeys {
  std::vector<T> entries;

  SearchEntries(std::vector<T> items, std::vector<std::string> labels)
      : SearchKeys(std::move(labels)), entries(std::move(items)) {}
};

// What one search field holds over the shared keys: the query and the matches as positions into
// the entries, kept between view passes so the search input widget (search_input.hpp) only
// borrows it.
class SearchIndex {
 public:
  ui::TextInputState input;
  ui::MenuState list;
  // The match that Enter chooses; a position into the results.
  std::optional<std::size_t> highlighted = 0;

  explicit SearchIndex(std::shared_ptr<const SearchKeys> keys);

  const std::string& query() const { return query_; }
  // Sets the query and recomputes the matches; the first match becomes highlighted.
  void set_query(std::string query);
  // Back to an empty query listing every entry, the drop-down scrolled to the top.
  void clear_query();

  // Positions of the matching entries, in entry order.
  const std::vector<std::uint32_t>& results() const {
    return filtered_ ? matches_ : keys_->every_entry();
  }
  // The display texts of the matches; shared with an open drop-down list.
  const std::shared_ptr<const std::vector<std::string>>& result_labels() const {
    return result_labels_;
  }
  std::size_t size() const { return keys_->size(); }
  const std::string& label(std::size_t entry) const { return keys_->label(entry); }
  const std::string& key(std::size_t entry) const { return keys_->key(entry); }

  // Up and Down in the drop-down list, held within the results.
  void highlight_previous();
  void highlight_next();
  // The entry the highlighted match stands for, if any.
  std::optional<std::size_t> highlighted_entry() const;

 private:
  void match_all();

  std::shared_ptr<const SearchKeys> keys_;
  std::string query_;
  // Whether the query has words; without any, every entry matches.
  bool filtered_ = false;
  std::vector<std::uint32_t> matches_;
  std::shared_ptr<const std::vector<std::string>> result_labels_;
  std::vector<std::string> words_;  // kept to reuse its storage between keystrokes
};

template <class T>
class SearchList : public SearchIndex {
 public:
  // A match chosen in the drop-down list or by Enter and not yet handed on.
  std::optional<T> picked;

  explicit SearchList(std::shared_ptr<const SearchEntries<T>> source)
      : SearchIndex(source), source_(std::move(source)) {}

  const std::vector<T>& entries() const { return source_->entries; }
  // The shared entries this list searches.
  const std::shared_ptr<const SearchEntries<T>>& source() const { return source_; }

  // Takes the picked entry out and starts the list afresh: empty query, every entry listed,
  // the input without focus.
  std::optional<T> take_picked() {
    if (!picked) return std::nullopt;
    std::optional<T> out = std::move(picked);
    picked.reset();
    clear_query();
    input.unfocus();
    return out;
  }

 private:
  std::shared_ptr<const SearchEntries<T>> source_;
};

// The markets of a catalogue by rank, then slug; unranked markets last. Made once per catalogue
// and shared by every market search over it.
using MarketIndex = SearchEntries<data::Market>;
std::shared_ptr<const MarketIndex> index_markets(const data::Catalogue& catalogue);
// The module types in pick order.
SearchList<ModulePick> index_module_kinds(std::span<const ModulePick> picks);

// The module types the configuration panel offers, in pick order.
inline constexpr auto kModulePicks = [] {
  std::array<ModulePick, std::size(kModulePickLabels)> picks{};
  for (std::size_t i = 0; i < picks.size(); ++i) picks[i] = kModulePickLabels[i].key;
  return picks;
}();

}  // namespace dashboard
