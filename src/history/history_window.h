// Tfhistory: the pages visited, grouped by day with the newest first, and a
// search field over their titles and addresses. A double click opens a
// visit in the active tab; Delete forgets the selected visits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/observable.h"
#include "ui/secondary_window.h"

namespace orv {

class Tfhistory : public SecondaryWindow {
 public:
  Tfhistory(App& app, Services& services);
  ~Tfhistory() override;

  // Shows the window over the main window with the list brought up to date.
  void ShowHistory();
  // Lists the visits again, as the search field says.
  void Refill();
  // Opens the visit on `path` of the list in the active tab; a day row
  // opens nothing.
  void ListRowActivated(const Gtk::TreeModel::Path& path);
  // Forgets the selected visits (a selected day: all its visits).
  void DeleteSelected();

  // The most visits the list shows; a search finds older ones.
  static constexpr size_t kMaxListed = 5000;

  Gtk::SearchEntry Search;
  Gtk::TreeView List;

  // For tests: the list as shown, a day heading followed by its visits'
  // "title\taddress" lines, each indented by two blanks.
  std::vector<std::string> ShownLines();

 private:
  struct Columns : Gtk::TreeModelColumnRecord {
    Columns() {
      add(id);
      add(when);
      add(title);
      add(address);
    }
    Gtk::TreeModelColumn<int64_t> id;
    Gtk::TreeModelColumn<Glib::ustring> when;
    Gtk::TreeModelColumn<Glib::ustring> title;
    Gtk::TreeModelColumn<Glib::ustring> address;
  };

  Columns columns_;
  Glib::RefPtr<Gtk::TreeStore> store_;
  Connection history_changed_;
};

}  // namespace orv
