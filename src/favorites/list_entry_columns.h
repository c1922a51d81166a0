// The table of a window that shows a list file's entries (favorites, feeds):
// its columns, the moves between a row and an entry, the selected row, and
// the editing of an entry's name and URL.
#pragma once

#include <gtkmm.h>

#include <string>
#include <vector>

#include "common/observable.h"
#include "favorites/list_file.h"

namespace orv {

class FavoriteEntryDialog;

class ListEntryColumns : public Gtk::TreeModelColumnRecord {
 public:
  // In this order: a fast fill sets the first four by their numbers.
  ListEntryColumns();
  Gtk::TreeModelColumn<Glib::ustring> caption;
  Gtk::TreeModelColumn<Glib::ustring> url;
  // What the file holds beyond name and URL, carried through unchanged.
  Gtk::TreeModelColumn<int> image_index;
  Gtk::TreeModelColumn<bool> has_url;
  Gtk::TreeModelColumn<std::vector<std::string>> more;

  // Fills `row` from `entry`, showing `url` in the URL column.
  void Fill(const Gtk::TreeModel::Row& row, const ListEntry& entry, const std::string& url) const;
  ListEntry EntryOf(const Gtk::TreeModel::Row& row) const;
  ListEntries Entries(const Glib::RefPtr<Gtk::ListStore>& store) const;
};

// The number of the selected row of `view`, -1 when none is.
int SelectedRow(const Gtk::TreeView& view);
// Selects row `index` of `view`; an index out of range selects nothing.
void SelectRow(Gtk::TreeView& view, int index);
// Opens `dialog` over `parent` on entry `index` of `list` (the first one for
// -1) and writes the name and URL back on OK, to that entry wherever it is
// by then, even if others were added or removed meanwhile, and nowhere once
// it has gone. An empty list does nothing. Answers where the edited entry is, -1 when nothing was
// edited.
int EditListEntry(ObservableList<ListEntry>& list, int index, FavoriteEntryDialog& dialog,
                  Gtk::Window& parent);

}  // namespace orv
