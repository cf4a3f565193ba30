#include <cmath>

#include "data/dashboard/dashboard.hpp"

namespace dashboard {
namespace {

using nlohmann::json;

// The default ratio stands in for one that is not finite: null would make the whole dashboard
// unreadable on the next load.
json ratio_json(float ratio) { return static_cast<double>(std::isfinite(ratio) ? ratio : 0.5f); }

json boards_json(const std::vector<Board>& boards) {
  json out = json::array();
  for (const Board& board : boards) out.push_back(board.serialize());
  return out;
}

}  // namespace

Content split(Axis axis, float ratio, Content a, Content b) {
  return Content{Content::Split{axis, ratio, std::move(a), std::move(b)}};
}

Content leaf(Module module) { return Content{Content::Module{std::move(module)}}; }

json Content::serialize() const {
  json out = json::object();
  if (const auto* node = std::get_if<Split>(&value)) {
    // Members are set one by one: an initializer list would copy each subtree at every level.
    json& split = out["Split"] = json::object();
    split["axis"] = std::string(json_name(node->axis));
    split["ratio"] = ratio_json(node->ratio);
    split["a"] = node->a->serialize();
    split["b"] = node->b->serialize();
  } else {
    out["Module"] = std::get<Module>(value).module.serialize();
  }
  return out;
}

json Board::serialize() const {
  json out = json::object();
  out["id"] = id.to_string();
  out["name"] = name;
  out["content"] = content.serialize();
  return out;
}

json Dashboard::serialize() const {
  json list = json::object();
  list["previous"] = boards_json(boards.previous);
  list["selected"] = boards.selected.serialize();
  list["next"] = boards_json(boards.next);
  json out = json::object();
  out["boards"] = std::move(list);
  out["scale_factor"] = std::isfinite(scale_factor) ? scale_factor : 1.0;
  out["update_rate"] = update_rate;
  out["time_zone"] = std::string(json_name(time_zone));
  return out;
}

double limit_scale_factor(double value) {
  if (std::isnan(value)) return Dashboard::kMinScale;
  double rounded = std::round(value * 100.0) / 100.0;
  return std::fmax(std::fmin(rounded, Dashboard::kMaxScale), Dashboard::kMinScale);
}

}  // namespace dashboard
