// Clear Browsing Data: the kinds of data the browsing left (history,
// cookies and site data, the cache, the open tabs kept for the next start)
// and how far back, removed through the history's database and the
// engine's data store. Nothing else is touched.
#pragma once

#include "prefs/clear_data.h"
#include "ui/secondary_window.h"

namespace orv {

class ClearBrowsingDataDialog : public SecondaryWindow {
 public:
  ClearBrowsingDataDialog(App& app, Services& services);

  // Shows the dialog modally over `parent`; Clear carries out what is ticked.
  void Execute(Gtk::Window* parent);
  // The choice the controls show.
  ClearChoice Choice() const;
  // Removes what `choice` names. The session file goes whatever the range:
  // it holds the tabs open now, and this run keeps no new one.
  void Clear(const ClearChoice& choice);

  void ClearClick();

  Gtk::CheckButton history_box{"Browsing history"};
  Gtk::CheckButton cookies_box{"Cookies and site data"};
  Gtk::CheckButton cache_box{"Cached pages and images"};
  Gtk::CheckButton session_box{"Tabs kept for the next start"};
  Gtk::ComboBoxText range_choice;
  // Shown while cookies are ticked with a range short of everything: the
  // engine records no time for a cookie, so every one goes.
  Gtk::Label cookies_note{
      "Every cookie is removed, whatever the time range:\n"
      "the web engine does not record when a cookie was set."};
  Gtk::Button clear_button{"Clear"};
  Gtk::Button cancel_button{"Cancel"};

 private:
  // Clear is offered only while something is ticked; the cookie note shows
  // when it applies.
  void UpdateControls();

  Gtk::Box box_{Gtk::ORIENTATION_VERTICAL, 8};
  Gtk::Box range_row_{Gtk::ORIENTATION_HORIZONTAL, 6};
  Gtk::Label range_label_{"Time range:"};
  Gtk::ButtonBox buttons_{Gtk::ORIENTATION_HORIZONTAL};
};

}  // namespace orv
