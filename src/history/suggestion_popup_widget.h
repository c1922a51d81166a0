// TSuggestionPopup: draws the suggestion list under the address bar. It is a
// pop-up window that never takes the keyboard: the address bar keeps it and
// the main window hands the list's keys to the model (SuggestionList). Each
// row shows the title, the address with the typed words in bold, and a star
// for a favorite; the chosen row is highlighted.
#pragma once

#include <gtkmm.h>

#include <functional>

#include "history/suggestion_list.h"

namespace orv {

class TSuggestionPopup : public Gtk::Window {
 public:
  explicit TSuggestionPopup(const SuggestionList& list);

  // Shows the list's rows under `anchor` (the address bar), as wide as it,
  // or hides the popup when the list is closed.
  void Follow(Gtk::Widget& anchor);
  // Draws the rows again (the chosen row moved).
  void Redraw() { area_.queue_draw(); }

  // The row at `y` of the popup, -1 for none.
  int RowAt(double y) const;
  int RowHeight() const { return row_height_; }
  // A click on a row.
  std::function<void(int row)> OnClick;

  // For tests: the markup of row `row`'s address line, as drawn.
  std::string AddressMarkup(int row) const;

 private:
  bool Draw(const Cairo::RefPtr<Cairo::Context>& cr);

  const SuggestionList& list_;
  Gtk::DrawingArea area_;
  int row_height_ = 40;
};

}  // namespace orv
