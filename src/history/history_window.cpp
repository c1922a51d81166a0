/*
 * Fills a two-level tree for the history window: Refill asks the store for visits matching the
 * search text, newest first, and opens a new top-level day row whenever the local day changes,
 * with each visit a child row under it. Day rows carry id 0, which is how row activation and
 * deletion tell a day from a visit. Deletion gathers the ids of the selected visits and of every
 * child of a selected day, removes them through the store, then refills. The store's Changed
 * signal also refills the list, but only while the window is visible.
 */
#include "history/history_window.h"

#include <ctime>
#include <set>

#include "app/app.h"
#include "history/history_store.h"
#include "shell/main_window.h"

namespace orv {

namespace {

// Dividing by 1000000 treats the time as microseconds. For example, 3,600,000,000 becomes 3600
// seconds, shown as the local "HH:MM". The answer is an empty string if localtime_r fails.
std::string ClockTime(HistoryTime time) {
  const std::time_t seconds = static_cast<std::time_t>(time / 1000000);
  std::tm local{};
  if (!localtime_r(&seconds, &local)) return "";
  char text[16];
  std::strftime(text, sizeof text, "%H:%M", &local);
  return text;
}

}  // namespace

Tfhistory::Tfhistory(App& app, Services& services)
    : SecondaryWindow(app, services, "Tfhistory", "History") {
  set_default_size(640, 420);
  SetEscapeRule(EscapeRule::kAlways);
  store_ = Gtk::TreeStore::create(columns_);
  List.set_model(store_);
  List.set_name("List");
  List.append_column("Time", columns_.when);
  List.append_column("Title", columns_.title);
  List.append_column("Address", columns_.address);
  // Columns 1 and 2 (title and address) share the spare width and can be resized; the time column
  // keeps its natural width.
  for (int i = 1; i <= 2; ++i) {
    if (Gtk::TreeViewColumn* column = List.get_column(i)) {
      column->set_expand(true);
      column->set_resizable(true);
    }
  }
  if (auto* title = dynamic_cast<Gtk::CellRendererText*>(List.get_column_cell_renderer(1))) {
    title->property_ellipsize() = Pango::ELLIPSIZE_END;
  }
  if (auto* address = dynamic_cast<Gtk::CellRendererText*>(List.get_column_cell_renderer(2))) {
    address->property_ellipsize() = Pango::ELLIPSIZE_END;
  }
  List.get_selection()->set_mode(Gtk::SELECTION_MULTIPLE);
  List.signal_row_activated().connect(
      [this](const Gtk::TreeModel::Path& path, Gtk::TreeViewColumn*) { ListRowActivated(path); });
  // Connected with false so the handler runs before the tree view's default one and takes Delete
  // first; every other key returns false and goes on as usual.
  List.signal_key_press_event().connect(
      [this](GdkEventKey* event) {
        if (event->keyval != GDK_KEY_Delete && event->keyval != GDK_KEY_KP_Delete) return false;
        DeleteSelected();
        return true;
      },
      false);
  Search.set_name("Search");
  Search.set_placeholder_text("Search titles and addresses");
  Search.signal_search_changed().connect([this] { Refill(); });

  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
  scroller->add(List);
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  box->set_border_width(6);
  box->pack_start(Search, Gtk::PACK_SHRINK);
  box->pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  add(*box);
  box->show_all();
  // While the window is hidden the list is not rebuilt; ShowHistory flushes and refills it when
  // the window is shown again.
  history_changed_ = app.History().Changed.Connect([this] {
    if (get_visible()) Refill();
  });
}

Tfhistory::~Tfhistory() = default;

void Tfhistory::ShowHistory() {
  // What waits in the queue belongs in the list.
  app().History().Flush();
  Refill();
  set_transient_for(app().MainForm());
  present();
  Search.grab_focus();
}

void Tfhistory::Refill() {
  store_->clear();
  // Today is computed once per refill so DayHeading can name each day relative to the same moment.
  const int today = LocalDayOf(HistoryNow());
  // -1 is no day yet, so the first visit always opens a heading. Because visits arrive newest
  // first, one day's visits follow each other under a single heading.
  int day = -1;
  Gtk::TreeModel::Row heading;
  for (const HistoryVisit& visit : app().History().Visits(Search.get_text().raw(), kMaxListed)) {
    const int visit_day = LocalDayOf(visit.time);
    if (visit_day != day) {
      day = visit_day;
      heading = *store_->append();
      heading[columns_.id] = 0;
      heading[columns_.when] = DayHeading(day, today);
    }
    Gtk::TreeModel::Row row = *store_->append(heading.children());
    row[columns_.id] = visit.id;
    row[columns_.when] = ClockTime(visit.time);
    row[columns_.title] = visit.title;
    row[columns_.address] = visit.address;
  }
  List.expand_all();
}

void Tfhistory::ListRowActivated(const Gtk::TreeModel::Path& path) {
  const auto it = store_->get_iter(path);
  // A day heading has id 0 and opens nothing, as does a path that no longer resolves.
  if (!it || (*it)[columns_.id] == 0) return;
  const std::string address = Glib::ustring((*it)[columns_.address]).raw();
  TMainForm& main = app().MainForm();
  TWebBrowser* wb = main.GetCurrentWB();
  if (!wb) return;
  // The address bar is given the address as well as the tab being navigated, and the main window
  // is then raised.
  main.e3.set_text(address);
  wb->Navigate(address);
  main.present();
}

void Tfhistory::DeleteSelected() {
  std::set<int64_t> ids;
  for (const Gtk::TreeModel::Path& path : List.get_selection()->get_selected_rows()) {
    const auto it = store_->get_iter(path);
    if (!it) continue;
    // The set drops duplicates when a day and some of its visits are both selected.
    if ((*it)[columns_.id] != 0) {
      ids.insert((*it)[columns_.id]);
      continue;
    }
    // A day: every visit under it.
    for (const auto& child : it->children()) ids.insert(child[columns_.id]);
  }
  // Selecting nothing, or only empty days, asks the store for nothing.
  if (ids.empty()) return;
  app().History().RemoveVisits(std::vector<int64_t>(ids.begin(), ids.end()));
  Refill();
}

std::vector<std::string> Tfhistory::ShownLines() {
  std::vector<std::string> lines;
  for (const auto& day : store_->children()) {
    lines.push_back(Glib::ustring(day[columns_.when]).raw());
    for (const auto& visit : day.children()) {
      lines.push_back("  " + Glib::ustring(visit[columns_.title]).raw() + "\t" +
                      Glib::ustring(visit[columns_.address]).raw());
    }
  }
  return lines;
}

}  // namespace orv
