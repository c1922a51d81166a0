// The shell over the real engine, against local servers: the user agent
// every browser sends, and the address bar's secure look.
#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <map>

#include "engine/webkit_backend.h"
#include "local_server.h"
#include "pagetools/quick_search_window.h"
#include "shell/main_window.h"
#include "window_fixture.h"

namespace orv::test {
namespace {

class ShellEngineTest : public WindowTest {
 protected:
  ShellEngineTest()
      : server_([this](SoupServerMessage* msg, const std::string& path) {
          // The first request for each path is the one that tells.
          agents_.try_emplace(path, LocalServer::Header(msg, "User-Agent"));
          soup_server_message_set_status(msg, 200, nullptr);
          soup_server_message_set_response(msg, "text/html", SOUP_MEMORY_STATIC, "<p>page</p>", 11);
        }) {}
  void SetUp() override {
    WindowTest::SetUp();
    ConfigureWebEngine("");
    services_.engine = &engine_;
  }
  // The agent of the first request for `path`, once it has come.
  std::string FirstAgent(const std::string& path) {
    EXPECT_TRUE(Pump([&] { return agents_.count(path) > 0; }, 30000)) << path;
    return agents_.count(path) ? agents_[path] : "";
  }

  WebKitEngine engine_;
  std::map<std::string, std::string> agents_;
  LocalServer server_;
  LocalServer secure_server_{[this](SoupServerMessage* msg, const std::string& path) {
                               ++secure_requests_;
                               soup_server_message_set_status(msg, 200, nullptr);
                             },
                             LocalServer::Scheme::kHttps};
  int secure_requests_ = 0;
};

TEST_F(ShellEngineTest, EveryBrowserSendsTheCurrentAgentFromItsFirstRequest) {
  StartApp({server_.Url("/tab")});
  TMainForm& main = app_->MainForm();
  const std::string agent = main.CurrentUserAgent;
  ASSERT_FALSE(agent.empty());
  EXPECT_EQ(FirstAgent("/tab"), agent);
  // The search window's browser is made at its first search.
  app_->fgoogle().ShowResults(server_.Url("/search"));
  EXPECT_EQ(FirstAgent("/search"), agent);
  app_->fgoogle().hide();
  // A later change reaches a browser that exists already and one made after.
  main.CurrentUserAgent = "Changed Agent/1.0";
  app_->fgoogle().ShowResults(server_.Url("/search-again"));
  EXPECT_EQ(FirstAgent("/search-again"), "Changed Agent/1.0");
  ASSERT_NE(main.OpenTab(server_.Url("/new-tab"), "Blank Page"), nullptr);
  EXPECT_EQ(FirstAgent("/new-tab"), "Changed Agent/1.0");
  app_->fgoogle().hide();
  EXPECT_TRUE(main.RequestClose());
}

TEST_F(ShellEngineTest, ARefusedCertificateNeverShowsTheSecureLook) {
  StartApp({server_.Url("/tab")});
  TMainForm& main = app_->MainForm();
  const std::string address = secure_server_.Url("/secure");
  ASSERT_NE(main.OpenTab(address, "Blank Page"), nullptr);
  TWebBrowser* wb = main.GetCurrentWB();
  ASSERT_NE(wb, nullptr);
  // The engine's own page about the certificate, at the address.
  ASSERT_TRUE(Pump(
      [&] {
        return !wb->Backend().IsLoading() && wb->LocationURL() == address &&
               main.sbrefresh.get_visible();
      },
      30000))
      << wb->LocationURL();
  EXPECT_FALSE(wb->VerifiedConnection());
  EXPECT_FALSE(main.e3panel.get_style_context()->has_class("secure"));
  EXPECT_TRUE(main.e3panel.get_style_context()->has_class("insecure"));
  EXPECT_EQ(secure_requests_, 0) << "nothing is asked of a host whose certificate failed";
  EXPECT_TRUE(main.RequestClose());
}

}  // namespace
}  // namespace orv::test
