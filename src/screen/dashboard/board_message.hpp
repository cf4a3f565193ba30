#pragma once
// What the board bar sends: a board chosen in the pick list, naming a new board or a copy, and
// deleting the active board after a confirmation.
#include <string>
#include <variant>

#include "data/dashboard/uuid.hpp"

namespace dashboard {

// One entry of the board pick list; two boards with one name are told apart by id.
struct BoardChoice {
  std::string name;
  Uuid id;
  friend bool operator==(const BoardChoice&, const BoardChoice&) = default;
  // The pick list shows the name.
  friend std::string to_string(const BoardChoice& choice) { return choice.name; }
};

struct BoardMessage {
  struct Select {
    BoardChoice choice;
  };
  struct New {};
  struct SaveAs {};
  struct NameChanged {
    std::string text;
  };
  struct SubmitName {};
  struct CancelName {};
  struct Delete {};
  struct ConfirmDelete {};
  struct CancelDelete {};
  std::variant<Select, New, SaveAs, NameChanged, SubmitName, CancelName, Delete, ConfirmDelete,
               CancelDelete>
      value;
};

}  // namespace dashboard
