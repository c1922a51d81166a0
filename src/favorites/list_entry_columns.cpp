/*
 * Maps ListEntry values to rows of a Gtk::ListStore and back, and adds selection helpers and an
 * edit flow shared by list windows. Fill and EntryOf are inverses: the first sub-item goes in url,
 * the rest in more. has_url tells an entry with no sub-items apart from one whose first sub-item
 * is empty.
 */
#include "favorites/list_entry_columns.h"

#include "favorites/favorite_entry_dialog.h"

namespace orv {

// Columns are numbered in the order they are added, 0 to 4, and ShowFavorites sets 0 to 3 by these
// numbers.
ListEntryColumns::ListEntryColumns() {
  add(caption);
  add(url);
  add(image_index);
  add(has_url);
  add(more);
}

void ListEntryColumns::Fill(const Gtk::TreeModel::Row& row, const ListEntry& entry,
                            const std::string& shown_url) const {
  row.set_value(caption, Glib::ustring(entry.caption));
  row.set_value(url, Glib::ustring(shown_url));
  row.set_value(image_index, static_cast<int>(entry.image_index));
  row.set_value(has_url, !entry.sub_items.empty());
  // more is set only when there are two or more sub-items; otherwise it stays unset.
  if (entry.sub_items.size() > 1) {
    row.set_value(more,
                  std::vector<std::string>(entry.sub_items.begin() + 1, entry.sub_items.end()));
  }
}

ListEntry ListEntryColumns::EntryOf(const Gtk::TreeModel::Row& row) const {
  ListEntry entry;
  entry.caption = Glib::ustring(row[caption]);
  entry.image_index = row[image_index];
  // Without has_url the url text is skipped, so an entry with no sub-items reads back with none,
  // not with one empty sub-item.
  if (row[has_url]) {
    entry.sub_items.push_back(Glib::ustring(row[url]));
    const std::vector<std::string> rest = row[more];
    entry.sub_items.insert(entry.sub_items.end(), rest.begin(), rest.end());
  }
  return entry;
}

ListEntries ListEntryColumns::Entries(const Glib::RefPtr<Gtk::ListStore>& store) const {
  ListEntries out;
  out.reserve(store->children().size());
  for (const auto& row : store->children()) out.push_back(EntryOf(row));
  return out;
}

int SelectedRow(const Gtk::TreeView& view) {
  auto& tree = const_cast<Gtk::TreeView&>(view);
  if (!tree.get_model()) return -1;
  auto it = tree.get_selection()->get_selected();
  // The list is flat, so the first index of the path is the row number.
  return it ? tree.get_model()->get_path(it)[0] : -1;
}

void SelectRow(Gtk::TreeView& view, int index) {
  if (!view.get_model()) return;
  const auto rows = view.get_model()->children();
  if (index < 0 || index >= static_cast<int>(rows.size())) {
    view.get_selection()->unselect_all();
    return;
  }
  view.get_selection()->select(rows[index]);
}

int EditListEntry(ObservableList<ListEntry>& list, int index, FavoriteEntryDialog& dialog,
                  Gtk::Window& parent) {
  if (list.empty()) return -1;
  // An index of -1, or one past the end, edits the first entry.
  if (index < 0 || index >= static_cast<int>(list.size())) index = 0;
  const auto chosen = list.IdAt(index);
  const ListEntry& entry = list[index];
  dialog.ename.set_text(entry.caption);
  dialog.eurl.set_text(entry.sub_items.empty() ? std::string() : entry.sub_items[0]);
  if (dialog.ShowModal(&parent) != ModalResult::kOk) return -1;
  // The dialog is modal and the list may change while it is open, so the entry is found again by
  // its id.
  const int now = list.IndexOf(chosen);
  if (now < 0) return -1;
  ListEntry edited = list[now];
  edited.caption = dialog.ename.get_text();
  const std::string url = dialog.eurl.get_text();
  // An entry that had no URL gains one, even if the field is empty.
  if (edited.sub_items.empty()) {
    edited.sub_items.push_back(url);
  } else {
    edited.sub_items[0] = url;
  }
  list.Replace(now, std::move(edited));
  return now;
}

}  // namespace orv
