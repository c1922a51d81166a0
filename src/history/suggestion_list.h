// SuggestionList: what the list under the address bar shows and what its
// keys do. The model decides; the popup widget draws it and the main window
// carries out what a key or a click answers (show a text, open an address,
// forget a page).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "history/history_rules.h"

namespace orv {

class SuggestionList {
 public:
  enum class Key { kUp, kDown, kEnter, kEscape, kDelete };

  // What a key or a click asks of the window. Nothing set and `handled`
  // false: the key goes on to the address bar as if there were no list.
  struct Outcome {
    bool handled = false;
    // The address bar's new text.
    std::optional<std::string> text;
    // Open this address directly: no check, no search.
    std::optional<std::string> open;
    // Forget this page in the history.
    std::optional<std::string> forget;
  };

  // The user typed `typed`, which matches `rows` (ranked). No rows close the
  // list. A row chosen before stays chosen if it is still there.
  void Show(std::string typed, std::vector<Suggestion> rows);
  // The rows again for the same typed text (the history changed).
  void Refresh(std::vector<Suggestion> rows);
  void Close();

  bool IsOpen() const { return !rows_.empty(); }
  const std::string& Typed() const { return typed_; }
  const std::vector<Suggestion>& Rows() const { return rows_; }
  // The chosen row, -1 for none.
  int Chosen() const { return chosen_; }
  // The words of the typed text, for the bold parts of each row.
  const std::vector<std::string>& Words() const { return words_; }

  Outcome Press(Key key);
  // A click on row `row`.
  Outcome Click(int row);

 private:
  std::string typed_;
  std::vector<std::string> words_;
  std::vector<Suggestion> rows_;
  int chosen_ = -1;
};

}  // namespace orv
