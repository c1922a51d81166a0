/*
 * Draws the rows of a SuggestionList in a borderless pop-up and reports clicks on them. Follow is
 * called whenever the list changes: it hides the window for a closed list, or sizes it to the row
 * count and places it under the anchor widget. Draw paints every row from the list on each redraw,
 * and RowAt turns a click's y back into a row index with the same one-pixel border and row height
 * that Draw uses. The address line's markup is built by BoldRanges, so it can be checked through
 * AddressMarkup without drawing.
 */
#include "history/suggestion_popup_widget.h"

#include <algorithm>

namespace orv {

namespace {

constexpr int kMargin = 6;
constexpr char kStar[] = "\u2605";

// `text` as Pango markup with `ranges` in bold; everything escaped.
std::string BoldRanges(const std::string& text,
                       const std::vector<std::pair<size_t, size_t>>& ranges) {
  std::string out;
  size_t at = 0;
  // Ranges are used in order, and one that starts before the end of the previous bold run or ends
  // past the text is skipped. For "abcdef" with (1,3) then (2,4), the second range is dropped
  // because 2 < 3, giving "a<b>bc</b>def".
  for (const auto& [begin, end] : ranges) {
    if (begin < at || end > text.size()) continue;
    out += Glib::Markup::escape_text(text.substr(at, begin - at));
    out += "<b>" + Glib::Markup::escape_text(text.substr(begin, end - begin)) + "</b>";
    at = end;
  }
  // The text after the last bold run, or the whole text when no range was used.
  out += Glib::Markup::escape_text(text.substr(at));
  return out;
}

}  // namespace

TSuggestionPopup::TSuggestionPopup(const SuggestionList& list)
    : Gtk::Window(Gtk::WINDOW_POPUP), list_(list) {
  set_name("SuggestionPopup");
  set_type_hint(Gdk::WINDOW_TYPE_HINT_COMBO);
  set_accept_focus(false);
  set_can_focus(false);
  area_.set_can_focus(false);
  // A DrawingArea gets button presses only once they are added to its event mask.
  area_.add_events(Gdk::BUTTON_PRESS_MASK);
  area_.signal_draw().connect([this](const Cairo::RefPtr<Cairo::Context>& cr) { return Draw(cr); });
  area_.signal_button_press_event().connect([this](GdkEventButton* event) {
    // Only the primary button picks a row; other buttons return false so the event goes on to
    // other handlers.
    if (event->button != 1) return false;
    const int row = RowAt(event->y);
    if (row >= 0 && OnClick) OnClick(row);
    return true;
  });
  add(area_);
  area_.show();
  // Two lines of the theme's font and a margin.
  auto layout = area_.create_pango_layout("Ag");
  int w = 0;
  int h = 0;
  layout->get_pixel_size(w, h);
  // With a font 17 pixels high this gives 2 * 17 + 6 = 40.
  row_height_ = 2 * h + kMargin;
}

void TSuggestionPopup::Follow(Gtk::Widget& anchor) {
  if (!list_.IsOpen()) {
    hide();
    return;
  }
  auto* top = dynamic_cast<Gtk::Window*>(anchor.get_toplevel());
  // The transient parent is set only when the anchor's toplevel changes, so repeated calls do not
  // reset it.
  if (top && get_transient_for() != top) set_transient_for(*top);
  const auto anchor_window = anchor.get_window();
  int x = 0;
  int y = 0;
  if (anchor_window) {
    anchor_window->get_origin(x, y);
    const Gtk::Allocation a = anchor.get_allocation();
    // A widget without a window of its own is placed in its parent's.
    if (!anchor.get_has_window()) {
      x += a.get_x();
      y += a.get_y();
    }
    // The popup's top edge sits on the anchor's bottom edge.
    y += a.get_height();
  }
  // The 2 pixels are the one-pixel border at the top and bottom: 5 rows of 40 give 202.
  const int height = row_height_ * static_cast<int>(list_.Rows().size()) + 2;
  // The popup is never narrower than 200 pixels, even under a narrower anchor.
  set_size_request(std::max(200, anchor.get_allocated_width()), height);
  resize(std::max(200, anchor.get_allocated_width()), height);
  move(x, y);
  show();
  area_.queue_draw();
}

int TSuggestionPopup::RowAt(double y) const {
  if (y < 1) return -1;
  // The one-pixel top border is skipped first: with rows 40 high, y = 41 gives row 1 and y = 40.9
  // gives row 0.
  const int row = static_cast<int>((y - 1) / row_height_);
  // A y below the last row gives -1.
  return row < static_cast<int>(list_.Rows().size()) ? row : -1;
}

std::string TSuggestionPopup::AddressMarkup(int row) const {
  const Suggestion& s = list_.Rows().at(row);
  return BoldRanges(s.address, MatchedRanges(s.address, list_.Words()));
}

bool TSuggestionPopup::Draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const int width = area_.get_allocated_width();
  const int height = area_.get_allocated_height();
  // Fixed colours: the address bar above draws its own too.
  Gdk::RGBA background("white");
  Gdk::RGBA text("black");
  Gdk::RGBA chosen("#3584e4");
  Gdk::RGBA chosen_text("white");
  Gdk::RGBA dim("#5e5c64");
  cr->set_source_rgb(background.get_red(), background.get_green(), background.get_blue());
  cr->paint();
  cr->set_source_rgb(0.6, 0.6, 0.6);
  cr->rectangle(0.5, 0.5, width - 1, height - 1);
  cr->set_line_width(1);
  cr->stroke();
  const auto& rows = list_.Rows();
  for (size_t i = 0; i < rows.size(); ++i) {
    const Suggestion& s = rows[i];
    // Rows start below the one-pixel border, matching RowAt.
    const int top = 1 + static_cast<int>(i) * row_height_;
    const bool is_chosen = static_cast<int>(i) == list_.Chosen();
    if (is_chosen) {
      cr->set_source_rgb(chosen.get_red(), chosen.get_green(), chosen.get_blue());
      cr->rectangle(1, top, width - 2, row_height_);
      cr->fill();
    }
    const Gdk::RGBA& fg = is_chosen ? chosen_text : text;
    const Gdk::RGBA& fg2 = is_chosen ? chosen_text : dim;
    int x = kMargin;
    // The star column is kept for every row, so titles line up.
    auto star = area_.create_pango_layout(s.favorite ? kStar : "");
    // The star's width is measured even for rows without a star, so every title starts at the same
    // x.
    auto star_width_layout = area_.create_pango_layout(kStar);
    int star_w = 0;
    int star_h = 0;
    star_width_layout->get_pixel_size(star_w, star_h);
    cr->set_source_rgb(0.85, 0.6, 0.0);
    // On the highlighted row the star takes the row's text colour.
    if (is_chosen) cr->set_source_rgb(fg.get_red(), fg.get_green(), fg.get_blue());
    cr->move_to(x, top + kMargin / 2);
    star->show_in_cairo_context(cr);
    x += star_w + kMargin;

    auto title = area_.create_pango_layout("");
    title->set_text(s.title.empty() ? s.address : s.title);
    // The width is given in Pango units, so text wider than the space between the star column and
    // the right margin ends in an ellipsis.
    title->set_width((width - x - kMargin) * PANGO_SCALE);
    title->set_ellipsize(Pango::ELLIPSIZE_END);
    cr->set_source_rgb(fg.get_red(), fg.get_green(), fg.get_blue());
    cr->move_to(x, top + kMargin / 2);
    title->show_in_cairo_context(cr);

    auto address = area_.create_pango_layout("");
    address->set_markup(AddressMarkup(static_cast<int>(i)));
    address->set_width((width - x - kMargin) * PANGO_SCALE);
    address->set_ellipsize(Pango::ELLIPSIZE_END);
    cr->set_source_rgb(fg2.get_red(), fg2.get_green(), fg2.get_blue());
    // The address line starts halfway down the row's text space: with rows 40 high and a margin of
    // 6, that is 3 + 17 = 20 pixels below the row's top.
    cr->move_to(x, top + kMargin / 2 + (row_height_ - kMargin) / 2);
    address->show_in_cairo_context(cr);
  }
  // Returning true ends the draw handling here.
  return true;
}

}  // namespace orv
