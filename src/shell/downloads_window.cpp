/*
 * Shows the shared DownloadList in a tree view and acts as the engine's DownloadEvents.
 * DownloadDestination asks the user for a path, picks a partial file beside it and adds a row;
 * transfers_ pairs each engine download with that row's id and partial file. Progress goes to the
 * list. DownloadFinished moves the partial file into place and DownloadFailed deletes it; both end
 * the row and announce the end unless it was a cancel. Every list change reaches the view through
 * Changed and Refill, and the list's Unseen flag drives the mark on the main window's downloads
 * button.
 */
#include "shell/downloads_window.h"

#include <errno.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <stdexcept>

#include "app/app.h"
#include "platform/error_report.h"
#include "platform/files.h"
#include "shell/main_window.h"
#include "ui/services.h"

namespace orv {

namespace {

// ShowMark applies this through the "marked" class on the main window's xdownloads button; the
// theme's background image is cleared so that the colour shows.
constexpr char kMarkCss[] =
    "#xdownloads.marked { background-image: none; background-color: #f5c211; }";

// "/d/a.zip" gives "/d"; a file directly under the root, or a path without '/', gives "/".
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

Tfdownloads::Tfdownloads(App& app, Services& services)
    : SecondaryWindow(app, services, "Tfdownloads", "Downloads") {
  set_default_size(560, 300);
  SetEscapeRule(EscapeRule::kAlways);
  store_ = Gtk::ListStore::create(columns_);
  List.set_model(store_);
  List.set_name("List");
  List.append_column("Name", columns_.name);
  auto* progress = Gtk::make_managed<Gtk::CellRendererProgress>();
  // append_column answers the new number of columns, so one less is the index of the progress
  // column, whose bar and text follow the percent and progress columns.
  const int progress_column = List.append_column("Progress", *progress) - 1;
  if (Gtk::TreeViewColumn* column = List.get_column(progress_column)) {
    column->add_attribute(progress->property_value(), columns_.percent);
    column->add_attribute(progress->property_text(), columns_.progress);
    column->set_min_width(120);
  }
  List.append_column("Size", columns_.size);
  List.append_column("Speed", columns_.speed);
  if (Gtk::TreeViewColumn* name = List.get_column(0)) name->set_expand(true);
  List.get_selection()->signal_changed().connect([this] { UpdateButtons(); });
  List.signal_row_activated().connect([this](const Gtk::TreeModel::Path&, Gtk::TreeViewColumn*) {
    // Activating a row opens it only when it is done.
    if (const DownloadRow* row = Selected(); row && CanOpenDownload(*row)) OpenClick();
  });

  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
  scroller->add(List);
  auto* buttons = Gtk::make_managed<Gtk::ButtonBox>(Gtk::ORIENTATION_HORIZONTAL);
  buttons->set_layout(Gtk::BUTTONBOX_END);
  buttons->set_spacing(6);
  buttons->set_border_width(6);
  for (Gtk::Button* b : {&ClearButton, &CancelButton, &OpenButton, &FolderButton}) {
    buttons->pack_start(*b, Gtk::PACK_SHRINK);
  }
  // Clear List sits apart from the other buttons, at the opposite end of the row.
  buttons->set_child_secondary(ClearButton, true);
  CancelButton.signal_clicked().connect([this] { RunGuarded([&] { CancelClick(); }); });
  OpenButton.signal_clicked().connect([this] { RunGuarded([&] { OpenClick(); }); });
  FolderButton.signal_clicked().connect([this] { RunGuarded([&] { FolderClick(); }); });
  ClearButton.signal_clicked().connect([this] { RunGuarded([&] { ClearClick(); }); });
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  box->pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  box->pack_start(*buttons, Gtk::PACK_SHRINK);
  add(*box);
  box->show_all();

  // From here the view follows the list; the Refill below covers any rows already there.
  list_changed_ = Downloads().Changed.Connect([this] { Refill(); });
  unseen_changed_ = Downloads().Unseen.Changed.Connect([this](bool unseen) { ShowMark(unseen); });
  auto css = Gtk::CssProvider::create();
  css->load_from_data(kMarkCss);
  app.MainForm().xdownloads.get_style_context()->add_provider(
      css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  Refill();
  // The engine gets this window last, once the view and the connections can take its events.
  if (services.engine) services.engine->SetDownloadEvents(this);
}

Tfdownloads::~Tfdownloads() {
  if (services().engine) services().engine->SetDownloadEvents(nullptr);
  // What is still arriving stops, and its partial file goes.
  const std::vector<Transfer> transfers = std::move(transfers_);
  transfers_.clear();
  for (const Transfer& t : transfers) {
    t.download->Cancel();
    g_unlink(t.partial.c_str());
  }
}

DownloadList& Tfdownloads::Downloads() { return app().Model().Downloads; }

void Tfdownloads::ShowList() {
  TMainForm& main = app().MainForm();
  set_transient_for(main);
  Downloads().Unseen = false;
  present();
}

std::string Tfdownloads::DownloadDestination(EngineDownload& download,
                                             const std::string& suggested_name) {
  // An empty answer, given when there is no dialog service or the user cancels the dialog, adds no
  // row and no transfer.
  if (!services().dialogs) return "";
  const std::string path = services().dialogs->SaveFileName(&app().MainForm(), "Save File",
                                                            SafeDownloadName(suggested_name));
  if (path.empty()) return "";
  Transfer transfer;
  transfer.download = &download;
  // The save dialog asked before an existing file is replaced.
  transfer.replace = FileExists(path);
  // The engine writes into the partial file, while the row holds the chosen path that
  // MoveIntoPlace uses at the end. The row's clock is g_get_monotonic_time, in microseconds as
  // Progress expects.
  transfer.partial = PartialDownloadPath(path, FileExists);
  transfer.id = Downloads().Add(path, g_get_monotonic_time());
  transfers_.push_back(transfer);
  return transfer.partial;
}

// Matched by the engine object's address; null for a download this window never accepted or has
// already forgotten.
Tfdownloads::Transfer* Tfdownloads::TransferOf(EngineDownload& download) {
  for (Transfer& t : transfers_) {
    if (t.download == &download) return &t;
  }
  return nullptr;
}

void Tfdownloads::Forget(EngineDownload& download) {
  // After this, that engine download's events are ignored.
  std::erase_if(transfers_, [&](const Transfer& t) { return t.download == &download; });
}

void Tfdownloads::DownloadProgress(EngineDownload& download, uint64_t received, uint64_t total) {
  if (const Transfer* t = TransferOf(download)) {
    Downloads().Progress(t->id, received, total, g_get_monotonic_time());
  }
}

std::string Tfdownloads::MoveIntoPlace(const Transfer& transfer, const std::string& path) {
  // With replace set, the rename overwrites whatever is at path.
  if (transfer.replace) {
    if (g_rename(transfer.partial.c_str(), path.c_str()) != 0) {
      throw std::runtime_error(g_strerror(errno));
    }
    return path;
  }
  // A file that came to the chosen place meanwhile is kept: a hard link
  // fails rather than replace it, and the download takes the next free name.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Example: if "/d/a.zip" was taken meanwhile, FreeDownloadPath gives "/d/a (2).zip". If
    // another file appears there before the link, link fails with EEXIST and the next pass picks
    // again.
    const std::string target = FreeDownloadPath(path, FileExists);
    if (link(transfer.partial.c_str(), target.c_str()) == 0) {
      // The link has given the file its final name, so the partial name is removed.
      g_unlink(transfer.partial.c_str());
      return target;
    }
    if (errno == EEXIST) continue;
    // A file system without hard links.
    if (FileExists(target)) continue;
    // rename would replace a file, so it runs only after the target was just seen to be free.
    if (g_rename(transfer.partial.c_str(), target.c_str()) != 0) {
      throw std::runtime_error(g_strerror(errno));
    }
    return target;
  }
  // The caller reports this together with the partial file's place.
  throw std::runtime_error("no free file name");
}

void Tfdownloads::DownloadFinished(EngineDownload& download) {
  const Transfer* found = TransferOf(download);
  if (!found) return;
  // Copied before Forget, which erases the element that found points to.
  const Transfer transfer = *found;
  Forget(download);
  const DownloadRow* row = Downloads().Find(transfer.id);
  // Without its row there is no path to move to; the transfer is forgotten all the same.
  if (!row) return;
  std::string final_path;
  std::string error;
  try {
    final_path = MoveIntoPlace(transfer, row->path);
  } catch (const std::exception& e) {
    // The complete file stays where it was written.
    error = std::string(e.what()) + "; the file is " + transfer.partial;
  }
  // SetPath comes before End so that the ended row, its announcement and Open all use the final
  // name.
  if (!final_path.empty()) Downloads().SetPath(transfer.id, final_path);
  if (Downloads().End(transfer.id, error.empty() ? DownloadState::kDone : DownloadState::kFailed,
                      error)) {
    if (const DownloadRow* ended = Downloads().Find(transfer.id)) Announce(*ended);
  }
}

void Tfdownloads::DownloadFailed(EngineDownload& download, const std::string& error,
                                 bool cancelled) {
  const Transfer* found = TransferOf(download);
  if (!found) return;
  const Transfer transfer = *found;
  Forget(download);
  // Half a file is no use under any name.
  g_unlink(transfer.partial.c_str());
  // A cancel ends the row as kCancelled with no announcement, and End leaves Unseen alone for it.
  if (Downloads().End(transfer.id, cancelled ? DownloadState::kCancelled : DownloadState::kFailed,
                      error) &&
      !cancelled) {
    if (const DownloadRow* ended = Downloads().Find(transfer.id)) Announce(*ended);
  }
}

void Tfdownloads::Announce(const DownloadRow& row) {
  if (!services().notify) return;
  const bool done = row.state == DownloadState::kDone;
  // The notification's id carries the download's id, one per download; a failure adds its error to
  // the name.
  services().notify("download-" + std::to_string(row.id),
                    done ? "Download complete" : "Download failed",
                    done ? row.name : row.name + ": " + row.error);
}

void Tfdownloads::Refill() {
  const DownloadRow* selected = Selected();
  // The selection is carried over by download id, not by position.
  const uint64_t selected_id = selected ? selected->id : 0;
  const auto& rows = Downloads().Rows();
  // Rows keep their place: a row is updated where it is, so the selection
  // and the scroll position stay.
  auto children = store_->children();
  auto it = children.begin();
  for (const DownloadRow& row : rows) {
    // The store grows only when the list has more rows than the store does. The store's rows are
    // overwritten in the list's order, and any left over are erased below.
    if (it == children.end()) it = store_->append();
    Gtk::TreeModel::Row r = *it;
    r[columns_.id] = row.id;
    r[columns_.name] = row.name;
    r[columns_.percent] = DownloadPercent(row);
    r[columns_.progress] = DownloadProgressText(row);
    r[columns_.size] = DownloadSizeColumn(row);
    r[columns_.speed] = DownloadSpeedText(row);
    // Selecting also runs UpdateButtons through the selection's changed signal; it runs once more
    // at the end anyway.
    if (row.id == selected_id) List.get_selection()->select(it);
    ++it;
  }
  while (it != children.end()) it = store_->erase(it);
  UpdateButtons();
}

const DownloadRow* Tfdownloads::Selected() {
  const Gtk::TreeModel::iterator it = List.get_selection()->get_selected();
  // Null when nothing is selected or when the selected id is no longer in the list.
  if (!it) return nullptr;
  return Downloads().Find((*it)[columns_.id]);
}

void Tfdownloads::SelectRow(int index) {
  auto children = store_->children();
  // -1, or any index past the end, selects nothing.
  if (index < 0 || index >= static_cast<int>(children.size())) {
    List.get_selection()->unselect_all();
  } else {
    List.get_selection()->select(children[index]);
  }
  UpdateButtons();
}

void Tfdownloads::UpdateButtons() {
  const DownloadRow* row = Selected();
  CancelButton.set_sensitive(row && CanCancelDownload(*row));
  OpenButton.set_sensitive(row && CanOpenDownload(*row));
  FolderButton.set_sensitive(row && CanOpenDownload(*row));
  bool ended = false;
  // Clear List is enabled while any row has ended, whether or not it is selected.
  for (const DownloadRow& r : Downloads().Rows()) ended |= r.state != DownloadState::kRunning;
  ClearButton.set_sensitive(ended);
}

void Tfdownloads::CancelClick() {
  const DownloadRow* row = Selected();
  if (!row || !CanCancelDownload(*row)) return;
  // The row is not ended here; it ends when the engine reports back through DownloadFailed or
  // DownloadFinished.
  for (const Transfer& t : transfers_) {
    if (t.id == row->id) {
      t.download->Cancel();
      return;
    }
  }
}

void Tfdownloads::OpenClick() {
  const DownloadRow* row = Selected();
  if (!row || !CanOpenDownload(*row) || !services().launcher) return;
  // xdg-open hands the file to the desktop's default application for its type.
  services().launcher->Start("xdg-open", {row->path});
}

void Tfdownloads::FolderClick() {
  const DownloadRow* row = Selected();
  if (!row || !CanOpenDownload(*row) || !services().launcher) return;
  // Opens the folder that holds the file, in the same way.
  services().launcher->Start("xdg-open", {FolderOf(row->path)});
}

// Changed then runs Refill, which drops the store's surplus rows.
void Tfdownloads::ClearClick() { Downloads().ClearEnded(); }

void Tfdownloads::ShowMark(bool marked) {
  auto style = app().MainForm().xdownloads.get_style_context();
  // Adds or removes the class that kMarkCss colours; the tooltip says "(new)" while the mark is
  // shown.
  if (marked) {
    style->add_class("marked");
  } else {
    style->remove_class("marked");
  }
  app().MainForm().xdownloads.set_tooltip_text(marked ? "Downloads (new)" : "Downloads");
}

}  // namespace orv
