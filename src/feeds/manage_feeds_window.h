// Tfmanage: the feed list, with Add, Remove, Move Up, Move Down and Edit,
// and Import and Export of OPML files shared with other feed readers.
// The list it shows and edits is the program's feed list, which the reader
// and the ticker read too. "Close" writes it to 2rss.ovf; the close box does not,
// and the reader's next opening reads the file again.
#pragma once

#include <string>

#include "common/observable.h"
#include "favorites/list_entry_columns.h"
#include "favorites/list_file.h"
#include "ui/secondary_window.h"

namespace orv {

class Tfmanage : public SecondaryWindow {
 public:
  Tfmanage(App& app, Services& services);
  ~Tfmanage() override;

  // At start-up: the obsolete rss.ovf goes, 2rss.ovf is read; a failed read
  // is told once the main window is on screen.
  void FormCreate();

  // Handlers.
  void FormActivate();
  void sb1Click();      // Add
  void SB2Click();      // Remove
  void SB3Click();      // Move Up
  void sb4Click();      // Move Down
  void SB5Click();      // Edit
  void BitBtn1Click();  // Close
  // Import: the feeds of an OPML file the user chooses are appended, those
  // already in the list (the same address) skipped, and the user is told
  // how many came in.
  void ImportClick();
  // Export: the whole list into an OPML file the user chooses.
  void ExportClick();

  // The feed list, in the user's order.
  ListEntries Entries() const;
  void SetEntries(const ListEntries& entries);
  bool Empty() const { return feeds_.empty(); }
  // Deletes rss.ovf and, when 2rss.ovf exists, reads it into the list; a
  // failed read is told to the user (later, with `tell_later`; see
  // LoadListViewToFile) and leaves the list empty.
  void ReloadFromFile(Gtk::Window* owner, bool tell_later = false);
  std::string FilePath() const;
  int SelectedIndex() const;
  void Select(int index);

  ListEntryColumns columns;
  Glib::RefPtr<Gtk::ListStore> store;

  Gtk::Box root;
  Gtk::ScrolledWindow scroll;
  Gtk::TreeView tabela;
  Gtk::Box buttons;
  Gtk::Button sb1, SB2, SB3, sb4, SB5, Import, Export, BitBtn1;

 private:
  void Move(int to_offset);
  // Shows the program's feed list in the table.
  void ShowFeeds();
  void Close();
  void AfterShow() override;
  void CloseRequested(CloseCause cause) override;

  ObservableList<ListEntry>& feeds_;
  Connection feeds_changed_;
  // The last read of 2rss.ovf failed: keep a copy before replacing it.
  bool keep_damaged_ = false;
};

}  // namespace orv
