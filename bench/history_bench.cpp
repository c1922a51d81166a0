// The history with 100,000 visits:
//
//   1. From a key pressed in the address bar (TGaugeEdit, a real key event)
//      to the suggestion list (TSuggestionPopup) painted with the rows the
//      program would show: median and 95th percentile over a few hundred
//      keystrokes of words typed 60 ms apart.
//   2. The suggestion query alone (HistoryStore::Matches) against a bare
//      SQLite query of the same shape (built-in instr() and CASE instead of
//      our match and rank functions), on the same file: the ratio of medians.
//   3. Recording a visit: the time the write of one queued visit holds the
//      main loop (the store writes on a later turn, in one transaction).
//
// Needs an X display: xvfb-run -a build/history_bench [visits [pages]] [--keep FILE]
// (--keep leaves the generated history.sqlite at FILE, for bench/startup.py
// --history). Exit status 0 when the measurements ran; the figures are for
// reading.

#include <glib/gstdio.h>
#include <gtkmm.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "history/history_store.h"
#include "history/suggestion_popup_widget.h"
#include "platform/glib_ptr.h"
#include "widgets/gauge_edit_widget.h"

namespace {

double NowMs() { return static_cast<double>(g_get_monotonic_time()) / 1000.0; }

struct Figures {
  double median = 0;
  double p95 = 0;
  double max = 0;
};

Figures Summarize(std::vector<double> v) {
  if (v.empty()) return {};
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 95 / 100)], v.back()};
}

const char* const kWords[] = {
    "weather", "news",    "recipe",  "garden",   "football", "music",   "travel",  "banking",
    "library", "science", "history", "computer", "mountain", "river",   "city",    "market",
    "health",  "school",  "movie",   "review",   "forecast", "ticket",  "airport", "hotel",
    "camera",  "phone",   "laptop",  "software", "linux",    "browser", "kitchen", "coffee",
    "bicycle", "running", "energy",  "solar",    "ocean",    "island",  "winter",  "summer",
    "orange",  "forest",  "museum",  "theatre",  "concert",  "poetry",  "novel",   "chess"};
constexpr int kWordCount = sizeof(kWords) / sizeof(kWords[0]);

// Feeds `widget`'s window a key press of `keyval`, as the X server would.
void PressKey(Gtk::Widget& widget, guint keyval) {
  GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
  event->key.window = static_cast<GdkWindow*>(g_object_ref(widget.get_window()->gobj()));
  event->key.send_event = TRUE;
  event->key.time = GDK_CURRENT_TIME;
  event->key.keyval = keyval;
  GdkKeymapKey* keys = nullptr;
  int n = 0;
  GdkDisplay* display = gdk_window_get_display(event->key.window);
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &n) &&
      n > 0) {
    event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
    event->key.group = static_cast<guint8>(keys[0].group);
  }
  g_free(keys);
  gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
  gtk_main_do_event(event);
  gdk_event_free(event);
}

void Pump() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  int visits = 100000;
  int pages = 20000;
  std::string keep;
  std::vector<std::string> numbers;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--keep" && i + 1 < argc) {
      keep = argv[++i];
    } else {
      numbers.push_back(a);
    }
  }
  if (numbers.size() > 0) visits = std::max(1, std::atoi(numbers[0].c_str()));
  if (numbers.size() > 1) pages = std::max(1, std::atoi(numbers[1].c_str()));
  pages = std::min(pages, visits);
  argc = 1;
  auto app = Gtk::Application::create(argc, argv, "org.orvindel.HistoryBench",
                                      Gio::APPLICATION_NON_UNIQUE);
  (void)app;
  const orv::GCharPtr tmp(g_dir_make_tmp("orvindel-history-bench-XXXXXX", nullptr));
  const std::string path = std::string(tmp.get()) + "/" + orv::kHistoryFile;

  // The history: `visits` visits of `pages` pages over the last year, each
  // page with a title of four words.
  std::mt19937 random(7);
  const orv::HistoryTime now = orv::HistoryNow();
  const orv::HistoryTime year = 365LL * 24 * 3600 * 1000 * 1000;
  std::vector<std::pair<std::string, std::string>> page_list;
  for (int p = 0; p < pages; ++p) {
    std::string title;
    for (int w = 0; w < 4; ++w) {
      if (w) title += ' ';
      title += kWords[random() % kWordCount];
    }
    title[0] = static_cast<char>(title[0] - 32);
    page_list.emplace_back("https://www.site" + std::to_string(p % 3000) + ".example/" +
                               kWords[random() % kWordCount] + "/" + std::to_string(p),
                           title);
  }
  double fill_ms = 0;
  {
    orv::HistoryStore store(path,
                            [](const std::string& t) { std::fprintf(stderr, "%s\n", t.c_str()); });
    const double start = NowMs();
    for (int v = 0; v < visits; ++v) {
      const auto& [address, title] = page_list[v < pages ? v : random() % pages];
      store.RecordVisit(address, title, now - static_cast<orv::HistoryTime>(random() % year));
      if (v % 5000 == 4999) store.Flush();
    }
    store.Flush();
    fill_ms = NowMs() - start;
  }
  GStatBuf st{};
  g_stat(path.c_str(), &st);
  std::printf("History: %d visits of %d pages, %.1f MB, written in %.0f ms\n", visits, pages,
              st.st_size / 1e6, fill_ms);

  orv::HistoryStore store(path,
                          [](const std::string& t) { std::fprintf(stderr, "%s\n", t.c_str()); });

  // 2. The query alone, and the bare query of the same shape.
  std::vector<std::string> typed;
  for (int i = 0; i < 40; ++i) {
    const std::string word = kWords[random() % kWordCount];
    for (size_t n = 1; n <= word.size(); ++n) typed.push_back(word.substr(0, n));
  }
  std::vector<double> ours;
  for (const std::string& t : typed) {
    const double a = NowMs();
    const auto rows = store.Matches(t, now);
    ours.push_back(NowMs() - a);
    if (rows.empty() && t.size() < 3) std::fprintf(stderr, "no rows for %s\n", t.c_str());
  }
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  // The same memory as the store's connection has.
  sqlite3_exec(db, "PRAGMA cache_size = -32768; PRAGMA mmap_size = 268435456", nullptr, nullptr,
               nullptr);
  sqlite3_stmt* bare = nullptr;
  const char* sql =
      "SELECT address, title, visit_count, last_visit FROM pages WHERE instr(folded, ?1) > 0 "
      "ORDER BY visit_count * (CASE WHEN ?2 - last_visit <= 345600000000 THEN 100 "
      "WHEN ?2 - last_visit <= 1209600000000 THEN 70 WHEN ?2 - last_visit <= 2678400000000 "
      "THEN 50 WHEN ?2 - last_visit <= 7776000000000 THEN 30 ELSE 10 END) DESC, "
      "last_visit DESC LIMIT 8";
  if (sqlite3_prepare_v2(db, sql, -1, &bare, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "bare query: %s\n", sqlite3_errmsg(db));
    return 1;
  }
  std::vector<double> bare_times;
  for (const std::string& t : typed) {
    const double a = NowMs();
    sqlite3_bind_text(bare, 1, t.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(bare, 2, now);
    int rows = 0;
    while (sqlite3_step(bare) == SQLITE_ROW) {
      ++rows;
      // Read the row as ours does.
      std::string address(reinterpret_cast<const char*>(sqlite3_column_text(bare, 0)));
      std::string title(reinterpret_cast<const char*>(sqlite3_column_text(bare, 1)));
    }
    sqlite3_reset(bare);
    bare_times.push_back(NowMs() - a);
  }
  sqlite3_finalize(bare);
  sqlite3_close(db);
  const Figures q = Summarize(ours);
  const Figures b = Summarize(bare_times);
  std::printf(
      "Query alone (%zu typed texts): median %.2f ms, p95 %.2f ms; bare SQLite: median "
      "%.2f ms, p95 %.2f ms; ratio of medians %.2f\n",
      typed.size(), q.median, q.p95, b.median, b.p95, b.median > 0 ? q.median / b.median : 0);

  // 1. Keystroke to painted list.
  Gtk::Window window;
  orv::TGaugeEdit edit;
  window.add(edit);
  window.set_default_size(900, 40);
  window.move(0, 0);
  window.show_all();
  orv::SuggestionList list;
  orv::TSuggestionPopup popup(list);
  int painted = 0;
  popup.signal_draw().connect(
      [&](const Cairo::RefPtr<Cairo::Context>&) {
        ++painted;
        return false;
      },
      true);
  edit.signal_edited().connect([&] {
    const std::string text = edit.get_text();
    list.Show(text, orv::FindSuggestions(store, {}, text, orv::HistoryNow()));
    popup.Follow(edit);
    popup.Redraw();
  });
  const double shown_deadline = NowMs() + 5000;
  while (!window.get_mapped() && NowMs() < shown_deadline) g_main_context_iteration(nullptr, TRUE);
  edit.grab_focus();
  Pump();
  std::vector<double> keystrokes;
  for (int w = 0; w < 40; ++w) {
    edit.set_text("");
    list.Close();
    popup.hide();
    Pump();
    const std::string word = kWords[random() % kWordCount];
    for (char c : word) {
      // A fast typist's pace: the toolkit paints at most once a frame, so
      // keys closer together than a frame would measure its pacing instead.
      const double rest = NowMs() + 60;
      while (NowMs() < rest) g_main_context_iteration(nullptr, FALSE), g_usleep(1000);
      const int before = painted;
      const double a = NowMs();
      PressKey(edit, gdk_unicode_to_keyval(static_cast<guint32>(c)));
      if (!list.IsOpen()) continue;
      const double deadline = a + 1000;
      while (painted == before && NowMs() < deadline) g_main_context_iteration(nullptr, TRUE);
      if (painted != before) keystrokes.push_back(NowMs() - a);
    }
  }
  const Figures k = Summarize(keystrokes);
  std::printf(
      "Keystroke to painted list (%zu keystrokes): median %.2f ms, p95 %.2f ms, max %.2f ms\n",
      keystrokes.size(), k.median, k.p95, k.max);

  // 3. Recording a visit: the write of one queued visit, as the main loop
  // runs it.
  std::vector<double> writes;
  for (int i = 0; i < 200; ++i) {
    store.RecordVisit("https://www.recorded.example/" + std::to_string(i), "Recorded page",
                      orv::HistoryNow());
    const double a = NowMs();
    store.Flush();
    writes.push_back(NowMs() - a);
  }
  const Figures r = Summarize(writes);
  std::printf(
      "Recording a visit, main-loop stall (200 writes): median %.2f ms, p95 %.2f ms, max "
      "%.2f ms\n",
      r.median, r.p95, r.max);

  if (!keep.empty()) {
    store.Flush();
    const std::string command = "cp '" + path + "' '" + keep + "'";
    if (std::system(command.c_str()) != 0)
      std::fprintf(stderr, "could not keep %s\n", keep.c_str());
  }
  const std::string cleanup = "rm -rf '" + std::string(tmp.get()) + "'";
  if (std::system(cleanup.c_str()) != 0) return 1;
  return 0;
}
