// The history over the fake engine: what the tabs record, the suggestions
// under the address bar and the history window.
#include <gtest/gtest.h>

#include <map>

#include "history/history_store.h"
#include "history/history_window.h"
#include "history/suggestion_popup_widget.h"
#include "local_server.h"
#include "shell/main_window.h"
#include "window_fixture.h"

namespace orv::test {
namespace {

constexpr HistoryTime kDay = 24LL * 60 * 60 * 1000 * 1000;

class HistoryTest : public WindowTest {
 protected:
  // The pages' addresses are the server's: a check request for one of them
  // would reach it and be counted.
  HistoryTest()
      : server_([this](SoupServerMessage* msg, const std::string& path) {
          // The site icon is fetched by the window itself, checked or not.
          if (path != "/favicon.ico") ++requests_[path];
          soup_server_message_set_status(msg, 200, nullptr);
          soup_server_message_set_response(msg, "text/html", SOUP_MEMORY_COPY, "ok", 2);
        }) {}

  TMainForm& Main() { return app_->MainForm(); }
  HistoryStore& History() { return app_->History(); }
  std::string Url(const std::string& path) { return server_.Url(path); }

  void Start() {
    web_.pages[Url("/one")] = {"First Page", "one"};
    web_.pages[Url("/two")] = {"Weather Report", "two"};
    web_.pages[Url("/three")] = {"Weather Archive", "three"};
    StartApp({"about:blank"});
    ASSERT_TRUE(Settle());
  }
  void Visit(const std::string& path) {
    Main().GetCurrentWB()->Navigate(Url(path));
    ASSERT_TRUE(Settle());
  }
  // Types `text` into the address bar as keys.
  void Type(const std::string& text) {
    Main().FocusAddressBar();
    for (char c : text) PressKey(Main(), gdk_unicode_to_keyval(static_cast<guint32>(c)));
  }
  bool Key(guint keyval) { return PressKey(Main(), keyval); }
  std::vector<std::string> RowTitles() {
    std::vector<std::string> titles;
    for (const auto& row : Main().Suggestions().Rows()) titles.push_back(row.title);
    return titles;
  }
  // The store writes on a turn when no handler or wait is on the stack:
  // the loop runs in short waits with such turns between them.
  bool PumpUnwound(const std::function<bool()>& done) {
    for (int i = 0; i < 100; ++i) {
      if (done()) return true;
      Pump([] { return false; }, 50);
      PumpIdle();
    }
    return done();
  }
  bool WaitForWrites() {
    return PumpUnwound([&] { return History().Pending() == 0; });
  }
  bool PopupShows() { return Main().SuggestionPopup() && Main().SuggestionPopup()->get_visible(); }

  LocalServer server_;
  std::map<std::string, int> requests_;
};

TEST_F(HistoryTest, TabsRecordVisitsWithTitlesAndNothingElse) {
  Start();
  Visit("/one");
  Visit("/two");
  Visit("/one");
  Main().GetCurrentWB()->Navigate("about:blank");
  ASSERT_TRUE(Settle());
  // Written on a later turn, not in the page's handlers.
  ASSERT_TRUE(WaitForWrites());
  const Suggestion one = History().PageAt(Url("/one"));
  EXPECT_EQ(one.visit_count, 2);
  EXPECT_EQ(one.title, "First Page");
  EXPECT_EQ(History().PageAt(Url("/two")).title, "Weather Report");
  EXPECT_EQ(History().Visits("", 10).size(), 3u);
  EXPECT_EQ(History().PageAt("about:blank").visit_count, 0);
}

TEST_F(HistoryTest, TypingShowsRowsAndDownEnterOpensWithoutACheck) {
  Start();
  Visit("/one");
  Visit("/two");
  Visit("/three");
  Visit("/two");
  History().Flush();
  requests_.clear();

  Type("WEATHER rep");
  EXPECT_EQ(RowTitles(), std::vector<std::string>{"Weather Report"});
  Type("weather");
  // Two visits rank before one.
  EXPECT_EQ(RowTitles(), (std::vector<std::string>{"Weather Report", "Weather Archive"}));
  ASSERT_TRUE(PopupShows());
  EXPECT_EQ(Main().SuggestionPopup()->AddressMarkup(0), Glib::Markup::escape_text(Url("/two")));
  // The list never takes the keyboard.
  EXPECT_TRUE(Main().e3.is_focus());

  EXPECT_TRUE(Key(GDK_KEY_Down));
  EXPECT_TRUE(Key(GDK_KEY_Down));
  EXPECT_EQ(Main().e3.get_text(), Url("/three"));
  EXPECT_TRUE(Key(GDK_KEY_Up));
  EXPECT_EQ(Main().e3.get_text(), Url("/two"));
  EXPECT_TRUE(Key(GDK_KEY_Return));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Main().GetCurrentWB()->LocationURL(), Url("/two"));
  EXPECT_FALSE(PopupShows());
  // Neither the check nor a search asked anything.
  EXPECT_TRUE(requests_.empty());
  EXPECT_TRUE(Main().LastSearchAddress.empty());
}

TEST_F(HistoryTest, EscapeRestoresTheTypedTextAndEnterWithoutARowChecks) {
  Start();
  Visit("/two");
  History().Flush();
  Type("weath");
  ASSERT_EQ(RowTitles().size(), 1u);
  Key(GDK_KEY_Down);
  EXPECT_EQ(Main().e3.get_text(), Url("/two"));
  EXPECT_TRUE(Key(GDK_KEY_Escape));
  EXPECT_EQ(Main().e3.get_text(), "weath");
  EXPECT_FALSE(PopupShows());
  EXPECT_TRUE(Main().e3.is_focus());

  // Without a chosen row, Enter is what it always was: the typed address is
  // checked first.
  Type(Url("/tw"));
  ASSERT_TRUE(Main().Suggestions().IsOpen());
  requests_.clear();
  Key(GDK_KEY_Return);
  ASSERT_TRUE(Pump([&] { return requests_["/tw"] > 0; }));
  EXPECT_FALSE(Main().Suggestions().IsOpen());
}

TEST_F(HistoryTest, DeleteForgetsTheChosenRowAndTitlesUpdateTheList) {
  Start();
  Visit("/two");
  Visit("/three");
  History().Flush();
  Type("weather");
  ASSERT_EQ(RowTitles().size(), 2u);
  Key(GDK_KEY_Down);
  const std::string first = Main().e3.get_text();
  EXPECT_TRUE(Key(GDK_KEY_Delete));
  EXPECT_EQ(History().PageAt(first).visit_count, 0);
  ASSERT_EQ(RowTitles().size(), 1u);
  EXPECT_NE(Main().e3.get_text(), first);
  EXPECT_EQ(Main().Suggestions().Chosen(), 0);

  // A page of a row loads again in the background with a new title: the
  // row follows, and the list stays open.
  const std::string left = Main().e3.get_text();
  Key(GDK_KEY_Escape);
  Type("weather");
  ASSERT_EQ(Main().Suggestions().Rows().size(), 1u);
  web_.pages[left].title = "Weather, Renamed";
  Main().GetCurrentWB()->Navigate(left);
  ASSERT_TRUE(
      PumpUnwound([&] { return RowTitles() == std::vector<std::string>{"Weather, Renamed"}; }));
  EXPECT_TRUE(PopupShows());
  EXPECT_EQ(Main().e3.get_text(), "weather");
}

TEST_F(HistoryTest, FavoritesShowWithAStarAndClicksOpen) {
  Start();
  app_->Model().Favorites.Append({"Forecast", 0, {Url("/forecast")}});
  web_.pages[Url("/forecast")] = {"Forecast", "f"};
  Type("forecast");
  ASSERT_EQ(Main().Suggestions().Rows().size(), 1u);
  EXPECT_TRUE(Main().Suggestions().Rows()[0].favorite);
  Main().SuggestionPopup()->OnClick(0);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Main().GetCurrentWB()->LocationURL(), Url("/forecast"));
  EXPECT_TRUE(requests_.empty());
}

TEST_F(HistoryTest, TheHistoryWindowGroupsByDaySearchesAndDeletes) {
  Start();
  const HistoryTime now = HistoryNow();
  History().RecordVisit("http://old.test/", "Old Alpha", now - 3 * kDay);
  History().RecordVisit("http://new.test/", "New Beta", now - 1000);
  History().RecordVisit("http://newer.test/", "Newer Alpha", now);
  ASSERT_TRUE(Main().RunCommand("History1"));
  Tfhistory& window = app_->fhistory();
  EXPECT_TRUE(window.get_visible());
  const std::string old_day = DayHeading(LocalDayOf(now - 3 * kDay), LocalDayOf(now));
  EXPECT_EQ(window.ShownLines(),
            (std::vector<std::string>{"Today", "  Newer Alpha\thttp://newer.test/",
                                      "  New Beta\thttp://new.test/", old_day,
                                      "  Old Alpha\thttp://old.test/"}));
  window.Search.set_text("ALPHA");
  ASSERT_TRUE(Pump([&] { return window.ShownLines().size() == 4; }));
  EXPECT_EQ(window.ShownLines(),
            (std::vector<std::string>{"Today", "  Newer Alpha\thttp://newer.test/", old_day,
                                      "  Old Alpha\thttp://old.test/"}));

  // Selecting the older day deletes its visits.
  window.List.get_selection()->select(Gtk::TreeModel::Path("1"));
  window.List.grab_focus();
  PressKey(window, GDK_KEY_Delete);
  EXPECT_EQ(window.ShownLines(),
            (std::vector<std::string>{"Today", "  Newer Alpha\thttp://newer.test/"}));
  EXPECT_EQ(History().PageAt("http://old.test/").visit_count, 0);

  // A double click opens the visit in the active tab.
  web_.pages["http://newer.test/"] = {"Newer", "n"};
  window.ListRowActivated(Gtk::TreeModel::Path("0:0"));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Main().GetCurrentWB()->LocationURL(), "http://newer.test/");
}

}  // namespace
}  // namespace orv::test
