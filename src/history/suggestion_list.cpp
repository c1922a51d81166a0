/*
 * Holds the rows under the address bar, the typed text and a chosen index (-1 for none), and turns
 * keys and clicks into an Outcome for the window to act on. Show and Refresh replace the rows but
 * keep the choice by its address. Close empties the rows, which is what makes IsOpen false and
 * makes Press answer nothing.
 */
#include "history/suggestion_list.h"

#include <algorithm>
#include <utility>

namespace orv {

void SuggestionList::Show(std::string typed, std::vector<Suggestion> rows) {
  words_ = MatchWords(typed);
  typed_ = std::move(typed);
  Refresh(std::move(rows));
}

void SuggestionList::Refresh(std::vector<Suggestion> rows) {
  // The choice is remembered by address, not by index, so a new ranking moves it along with its
  // row; if the address has gone, nothing stays chosen.
  const std::string chosen = chosen_ >= 0 ? rows_[chosen_].address : std::string();
  rows_ = std::move(rows);
  chosen_ = -1;
  if (chosen.empty()) return;
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].address == chosen) chosen_ = static_cast<int>(i);
  }
}

void SuggestionList::Close() {
  rows_.clear();
  chosen_ = -1;
}

SuggestionList::Outcome SuggestionList::Press(Key key) {
  Outcome out;
  if (!IsOpen()) return out;
  const int count = static_cast<int>(rows_.size());
  switch (key) {
    case Key::kDown:
    case Key::kUp:
      // Past either end the typed text comes back, then the other end.
      if (key == Key::kDown) {
        // With 3 rows, Down steps -1, 0, 1, 2, then back to -1 (the typed text); Up from -1 goes
        // to 2.
        chosen_ = chosen_ + 1 >= count ? -1 : chosen_ + 1;
      } else {
        chosen_ = chosen_ < 0 ? count - 1 : chosen_ - 1;
      }
      out.handled = true;
      out.text = chosen_ >= 0 ? rows_[chosen_].address : typed_;
      break;
    case Key::kEnter:
      if (chosen_ >= 0) {
        out.handled = true;
        out.open = rows_[chosen_].address;
      }
      // Without a chosen row Enter is the address bar's own: the list goes.
      Close();
      break;
    case Key::kEscape:
      out.handled = true;
      out.text = typed_;
      Close();
      break;
    case Key::kDelete:
      if (chosen_ < 0) break;
      out.handled = true;
      out.forget = rows_[chosen_].address;
      rows_.erase(rows_.begin() + chosen_);
      if (rows_.empty()) {
        chosen_ = -1;
        out.text = typed_;
      } else {
        // The row below takes the place, or the one above at the end.
        chosen_ = std::min(chosen_, static_cast<int>(rows_.size()) - 1);
        out.text = rows_[chosen_].address;
      }
      break;
  }
  return out;
}

SuggestionList::Outcome SuggestionList::Click(int row) {
  Outcome out;
  // An index outside the rows asks for nothing and leaves the list open.
  if (row < 0 || row >= static_cast<int>(rows_.size())) return out;
  out.handled = true;
  out.open = rows_[row].address;
  Close();
  return out;
}

}  // namespace orv
