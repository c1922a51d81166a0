/*
 * Runs the Manage Feeds window over the program's shared feed list. The table is only a view of
 * that list: ShowFeeds rebuilds it whenever the list reports a change. The Add, Remove, Move and
 * Edit handlers change the list and then select a row again by index. ReloadFromFile fills the
 * list from the list file and remembers a failed read in keep_damaged_, so the Close button keeps
 * a copy of the unreadable file before SaveListViewToFile replaces it. Import and Export go
 * through the OPML reader and writer, and every button click runs under RunReported.
 */
#include "feeds/manage_feeds_window.h"

#include <glib/gstdio.h>

#include "app/app.h"
#include "favorites/list_file_dialog.h"
#include "feeds/add_rss_dialog.h"
#include "feeds/feed_list.h"
#include "feeds/opml.h"
#include "platform/deferred.h"
#include "platform/error_report.h"
#include "platform/files.h"
#include "platform/main_loop.h"
#include "shell/main_window.h"

namespace orv {

namespace {

// Applied to the table only, at application priority, so these colours override the theme's row
// colours while selected rows keep the theme's selection colours.
constexpr char kListCss[] =
    "treeview.view { background-color: rgb(250, 250, 245); color: navy; font-size: 13px; }\n"
    "treeview.view:selected { background-color: @theme_selected_bg_color;"
    " color: @theme_selected_fg_color; }\n";

// Built once on first use and shared by Import and Export, so the returned reference stays valid
// for the rest of the program.
const std::vector<FileFilter>& OpmlFilters() {
  static const std::vector<FileFilter> filters = {{"OPML files", {"*.opml", "*.xml"}},
                                                  {"All files", {"*"}}};
  return filters;
}

}  // namespace

Tfmanage::Tfmanage(App& app, Services& services)
    : SecondaryWindow(app, services, "Tfmanage", "Manage Feeds"),
      root(Gtk::ORIENTATION_HORIZONTAL),
      buttons(Gtk::ORIENTATION_VERTICAL),
      feeds_(app.Model().Feeds) {
  set_default_size(723, 461);
  set_resizable(false);
  SetEscapeRule(EscapeRule::kAlways);
  set_type_hint(Gdk::WINDOW_TYPE_HINT_DIALOG);
  set_position(Gtk::WIN_POS_CENTER);

  store = Gtk::ListStore::create(columns);
  tabela.set_model(store);
  tabela.get_selection()->set_mode(Gtk::SELECTION_SINGLE);
  tabela.set_enable_search(false);
  const char* titles[] = {"Feeds", "URL"};
  const int widths[] = {350, 250};
  // Both columns have fixed widths and end long text with an ellipsis, so a very long caption or
  // address never widens the table. The first column shows the caption, the second the address.
  for (int i = 0; i < 2; ++i) {
    auto* renderer = Gtk::manage(new Gtk::CellRendererText());
    renderer->property_ellipsize() = Pango::ELLIPSIZE_END;
    auto* column = Gtk::manage(new Gtk::TreeViewColumn(titles[i], *renderer));
    column->add_attribute(renderer->property_text(), i == 0 ? columns.caption : columns.url);
    column->set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
    column->set_fixed_width(widths[i]);
    column->set_resizable(true);
    tabela.append_column(*column);
  }
  auto css = Gtk::CssProvider::create();
  css->load_from_data(kListCss);
  tabela.get_style_context()->add_provider(css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

  scroll.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
  scroll.set_shadow_type(Gtk::SHADOW_IN);
  scroll.add(tabela);
  scroll.set_border_width(6);

  const std::pair<Gtk::Button*, const char*> labels[] = {
      {&sb1, "Add"},  {&SB2, "Remove"},     {&SB3, "Move Up"},    {&sb4, "Move Down"},
      {&SB5, "Edit"}, {&Import, "Import…"}, {&Export, "Export…"}, {&BitBtn1, "Close"}};
  for (const auto& [button, label] : labels) {
    button->set_label(label);
    button->set_relief(Gtk::RELIEF_NONE);
    button->set_size_request(100, -1);
    // Close is packed from the end, so it sits at the bottom of the button column, apart from the
    // others.
    if (button == &BitBtn1) {
      buttons.pack_end(*button, Gtk::PACK_SHRINK);
    } else {
      buttons.pack_start(*button, Gtk::PACK_SHRINK);
    }
  }
  buttons.set_spacing(4);
  buttons.set_border_width(6);
  // Every handler is wrapped in RunReported, so what it throws, such as the FileError of a failed
  // save or import, is caught there and does not leave the signal handler.
  sb1.signal_clicked().connect([this] { RunReported([&] { sb1Click(); }); });
  SB2.signal_clicked().connect([this] { RunReported([&] { SB2Click(); }); });
  SB3.signal_clicked().connect([this] { RunReported([&] { SB3Click(); }); });
  sb4.signal_clicked().connect([this] { RunReported([&] { sb4Click(); }); });
  SB5.signal_clicked().connect([this] { RunReported([&] { SB5Click(); }); });
  Import.signal_clicked().connect([this] { RunReported([&] { ImportClick(); }); });
  Export.signal_clicked().connect([this] { RunReported([&] { ExportClick(); }); });
  BitBtn1.signal_clicked().connect([this] { RunReported([&] { BitBtn1Click(); }); });

  root.pack_start(scroll, Gtk::PACK_EXPAND_WIDGET);
  root.pack_start(buttons, Gtk::PACK_SHRINK);
  add(root);
  root.show_all();
  // Any change to the shared list, made here or by another window, rebuilds the table; the direct
  // call covers the list as it already is.
  feeds_changed_ = feeds_.Changed.Connect([this] { ShowFeeds(); });
  ShowFeeds();
  FormCreate();
}

std::string Tfmanage::FilePath() const {
  return const_cast<Tfmanage*>(this)->services().folders.OrvindelDir() + kFeedListFile;
}

Tfmanage::~Tfmanage() { ForgetDeferred(this); }

void Tfmanage::FormCreate() {
  RunGuarded([&] { ReloadFromFile(&app().MainForm(), /*tell_later=*/true); });
}

void Tfmanage::ReloadFromFile(Gtk::Window* owner, bool tell_later) {
  // Emptied first, so a missing or unreadable file leaves an empty list rather than the previous
  // one.
  SetEntries({});
  g_unlink((services().folders.OrvindelDir() + kObsoleteFeedListFile).c_str());
  const std::string path = FilePath();
  // Cleared before the existence check: with no file there is nothing to keep a copy of.
  keep_damaged_ = false;
  if (!FileExists(path)) return;
  ListEntries list;
  const ListFileStatus status =
      LoadListViewToFile(list, path, *services().dialogs, owner, tell_later ? this : nullptr);
  // Any status other than kLoaded marks the file as damaged, so the next Close copies it aside
  // before writing a new one.
  keep_damaged_ = status != ListFileStatus::kLoaded;
  // A damaged file gives an empty list, not a part of it.
  if (status == ListFileStatus::kLoaded) SetEntries(list);
}

ListEntries Tfmanage::Entries() const { return feeds_.Items(); }

void Tfmanage::SetEntries(const ListEntries& entries) { feeds_.Assign(entries); }

void Tfmanage::ShowFeeds() {
  // A model of its own, filled before the table sees it and set once: a
  // table told of every row as it comes (and its accessible with it) takes
  // seconds over the largest list.
  auto fresh = Gtk::ListStore::create(columns);
  // Each row gets the entry's caption and the address FeedUrl gives for it.
  for (const ListEntry& e : feeds_.Items()) columns.Fill(*fresh->append(), e, FeedUrl(e));
  store = fresh;
  tabela.set_model(store);
}

int Tfmanage::SelectedIndex() const { return SelectedRow(tabela); }

void Tfmanage::Select(int index) { SelectRow(tabela, index); }

void Tfmanage::AfterShow() {
  RunReported([&] { FormActivate(); });
}

void Tfmanage::Close() {
  hide();
  EndModal(ModalResult::kCancel);
}

void Tfmanage::FormActivate() {
  if (app().MainForm().AddFeedRequested) sb1Click();
}

void Tfmanage::sb1Click() {
  Tfslide& dialog = app().fslide();
  // The dialog is the same one Edit uses, so its fields are cleared of what its last use left in
  // them.
  dialog.ename.set_text("");
  dialog.eurl.set_text("");
  if (dialog.ShowModal(this) != ModalResult::kOk) return;
  // Appended after the dialog: entries removed meanwhile cannot misplace it.
  const int selected = SelectedIndex();
  // Setting the rebuilt model clears the table's selection, so the row selected before is selected
  // again by its index.
  feeds_.Append({dialog.ename.get_text(), 0, {dialog.eurl.get_text()}});
  Select(selected);
}

void Tfmanage::SB2Click() {
  const int index = SelectedIndex();
  // -1 means no row is selected, and nothing is removed.
  if (index < 0) return;
  feeds_.Erase(index);
  // Nothing stays selected, whatever the table did with its cursor: a second
  // click must not remove a feed the user never chose.
  Select(-1);
}

void Tfmanage::Move(int to_offset) {
  const int index = SelectedIndex();
  if (index < 0) return;
  // The move is made on a copy and assigned once, so the table is rebuilt once; Select then
  // follows the entry to the index MoveListEntry returns.
  ListEntries list = feeds_.Items();
  const int moved = MoveListEntry(list, index, index + to_offset);
  feeds_.Assign(std::move(list));
  Select(moved);
}

void Tfmanage::SB3Click() { Move(-1); }

void Tfmanage::sb4Click() { Move(2); }

void Tfmanage::SB5Click() {
  // The table is filled afresh after the edit: the selection stays where it was.
  const int selected = SelectedIndex();
  EditListEntry(feeds_, selected, app().fslide(), *this);
  Select(selected);
}

void Tfmanage::BitBtn1Click() {
  const std::string path = FilePath();
  // A file that could not be read is kept beside the new one, not lost.
  if (keep_damaged_) {
    // An empty path means no copy was made; the throw leaves the unreadable file in place and the
    // window open.
    if (KeepDamagedCopy(path).empty()) {
      throw FileError(
          "The feed list \"" + path +
          "\" could not be read, and no copy of it could be kept. It was not replaced.");
    }
    // Cleared only once the copy exists, so a Close retried after a failed save does not copy the
    // file again.
    keep_damaged_ = false;
  }
  // A failure reaches the error report and the window stays open.
  SaveListViewToFile(feeds_.Items(), path);
  Close();
}

void Tfmanage::ImportClick() {
  const FileChoice choice = services().dialogs->OpenFile(this, "Import Feeds", OpmlFilters());
  // An empty path means the user cancelled the dialog.
  if (choice.path.empty()) return;
  // Gives nothing for a file that cannot be read or is larger than kMaxOpmlBytes, so ReadOpml
  // never sees an oversized file.
  const std::optional<std::string> bytes = ReadFileBytes(choice.path, kMaxOpmlBytes);
  if (!bytes) {
    throw FileError("The file \"" + choice.path +
                    "\" could not be read, or it is too large for a list of feeds.");
  }
  ListEntries imported;
  try {
    // The text of the OpmlError is kept and prefixed with the file's path.
    imported = ReadOpml(*bytes);
  } catch (const OpmlError& e) {
    throw FileError("The feeds of \"" + choice.path + "\" could not be read. " + e.what());
  }
  // Merged on a copy and assigned once; imported feeds whose address is already in the list are
  // counted as skipped, not added.
  ListEntries list = feeds_.Items();
  const FeedMerge merge = MergeFeeds(list, imported);
  feeds_.Assign(std::move(list));
  // For 3 added and 1 skipped the message reads "3 feeds imported. 1 was already in the list."
  std::string text =
      std::to_string(merge.added) + (merge.added == 1 ? " feed" : " feeds") + " imported.";
  if (merge.skipped > 0) {
    text += " " + std::to_string(merge.skipped) + (merge.skipped == 1 ? " was" : " were") +
            " already in the list.";
  }
  services().dialogs->MessageBox(this, text, "Import Feeds", MsgButtons::kOk, MsgIcon::kInformation,
                                 MsgResult::kOk);
}

void Tfmanage::ExportClick() {
  const FileChoice choice =
      services().dialogs->SaveFile(this, "Export Feeds", "feeds.opml", OpmlFilters());
  // An empty path means the user cancelled the dialog.
  if (choice.path.empty()) return;
  // The document holds the whole list in its current order, under a fixed title.
  WriteFileAtomic(choice.path, WriteOpml(feeds_.Items(), "Orvindel feeds"));
}

void Tfmanage::CloseRequested(CloseCause cause) {
  // Escape is the Close button, which saves; the close box keeps the
  // changes in memory only.
  if (cause == CloseCause::kEscape) {
    BitBtn1Click();
  } else {
    Close();
  }
}

}  // namespace orv
