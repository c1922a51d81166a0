// Clear Browsing Data over the real engine: a cookie a local server set is
// gone after "Cookies and site data", and stays through a cache clear.
#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <vector>

#include "engine/webkit_backend.h"
#include "local_server.h"
#include "prefs/clear_data_dialog.h"
#include "shell/main_window.h"
#include "window_fixture.h"

namespace orv::test {
namespace {

class ClearDataEngineTest : public WindowTest {
 protected:
  ClearDataEngineTest()
      : server_([this](SoupServerMessage* msg, const std::string& path) {
          cookies_.push_back({path, LocalServer::Header(msg, "Cookie")});
          if (path == "/set") {
            soup_message_headers_append(soup_server_message_get_response_headers(msg), "Set-Cookie",
                                        "cleared=yes; Max-Age=3600; Path=/");
          }
          soup_server_message_set_status(msg, 200, nullptr);
          soup_server_message_set_response(msg, "text/html", SOUP_MEMORY_STATIC, "<p>page</p>", 11);
        }) {}
  void SetUp() override {
    WindowTest::SetUp();
    ConfigureWebEngine("");
    services_.engine = &engine_;
  }
  // The Cookie header of the page at `path`, loaded in the first tab. The
  // page is waited for until its load has ended: the server sees the request
  // before the engine tells the load has begun, and a next page asked for
  // then would cancel this one before its cookie is kept.
  std::string CookieSentFor(const std::string& path) {
    TWebBrowser* wb = app_->MainForm().GetCurrentWB();
    const size_t before = cookies_.size();
    wb->Navigate(server_.Url(path));
    EXPECT_TRUE(Pump(
        [&] {
          return cookies_.size() > before && wb->ReadyState() == TWebBrowser::kReadyStateComplete;
        },
        30000))
        << path;
    return cookies_.size() > before ? cookies_.back().second : "";
  }

  WebKitEngine engine_;
  std::vector<std::pair<std::string, std::string>> cookies_;
  LocalServer server_;
};

TEST_F(ClearDataEngineTest, CookiesGoWithSiteDataAndStayThroughACacheClear) {
  StartApp({"about:blank"});
  // The start's own blank page first: a load of it still under way ends
  // while /set loads, and the wait below would take that end for /set's.
  TWebBrowser* wb = app_->MainForm().GetCurrentWB();
  ASSERT_TRUE(Pump(
      [&] { return wb->HasDocument() && wb->ReadyState() == TWebBrowser::kReadyStateComplete; },
      30000));
  CookieSentFor("/set");
  ASSERT_NE(CookieSentFor("/check").find("cleared=yes"), std::string::npos);

  ClearChoice cache_only;
  cache_only.cache = true;
  cache_only.range = ClearRange::kEverything;
  app_->ClearData().Clear(cache_only);
  EXPECT_NE(CookieSentFor("/after-cache").find("cleared=yes"), std::string::npos)
      << "a cache clear leaves the cookies";

  // The engine keeps no time for a cookie: a clear of the last hour that
  // went by the engine's times would leave this one, set a moment ago.
  ClearChoice cookies;
  cookies.cookies = true;
  cookies.range = ClearRange::kLastHour;
  app_->ClearData().Clear(cookies);
  EXPECT_EQ(CookieSentFor("/after-cookies").find("cleared=yes"), std::string::npos);
  EXPECT_TRUE(dialogs_.shown.empty());
  EXPECT_TRUE(app_->MainForm().RequestClose());
}

}  // namespace
}  // namespace orv::test
