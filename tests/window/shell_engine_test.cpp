// The shell over the real engine, against local servers: the user agent
// every browser sends, and the address bar's secure look.
#include <gtest/gtest.h>
#include <libsoup/soup.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "engine/webkit_backend.h"
#include "local_server.h"
#include "pagetools/quick_search_window.h"
#include "shell/main_window.h"
#include "window_fixture.h"

namespace orv::test {
namespace {

// Runs the shell over the real WebKit engine against two local servers: a plain one and one over
// HTTPS. The plain server keeps the User-Agent of the first request for each path and counts every
// request per path. It serves a page whose script raises alerts without end for paths starting
// with "/loop", and a short page reading "page" for any other path. The secure server only counts
// requests, so a zero count shows that no request got past the certificate. SetUp must run before
// StartApp, so that every browser the app builds takes its backend from `engine_`; tests then call
// Pump until those counters or the engine's loading state reach the step they check.
class ShellEngineTest : public WindowTest {
 protected:
  ShellEngineTest()
      : server_([this](SoupServerMessage* msg, const std::string& path) {
          // The first request for each path is the one that tells.
          agents_.try_emplace(path, LocalServer::Header(msg, "User-Agent"));
          // Every request counts, repeats included; tests wait for exactly 1 and then 2 to tell a
          // first load from a reload.
          ++requests_[path];
          soup_server_message_set_status(msg, 200, nullptr);
          // A page whose script never stops asking.
          static const char kLoop[] = "<p>loop</p><script>for (let n = 0;; ++n) alert(n);</script>";
          // rfind with position 0 is a prefix test, so "/loop-tab" also gets the looping page.
          if (path.rfind("/loop", 0) == 0) {
            // The body is a static array, so SOUP_MEMORY_STATIC needs no copy; sizeof minus one
            // drops the terminating NUL from the length.
            soup_server_message_set_response(msg, "text/html", SOUP_MEMORY_STATIC, kLoop,
                                             sizeof kLoop - 1);
            return;
          }
          // 11 is the length of "<p>page</p>": 3 + 4 + 4 characters.
          soup_server_message_set_response(msg, "text/html", SOUP_MEMORY_STATIC, "<p>page</p>", 11);
        }) {}
  void SetUp() override {
    WindowTest::SetUp();
    ConfigureWebEngine("");
    // Browsers created from here on, in StartApp and in later tabs, take their backend from the
    // real engine.
    services_.engine = &engine_;
  }
  // The agent of the first request for `path`, once it has come.
  std::string FirstAgent(const std::string& path) {
    EXPECT_TRUE(Pump([&] { return agents_.count(path) > 0; }, 30000)) << path;
    // The count check keeps operator[] from inserting an empty entry when the wait timed out; the
    // empty result then goes with the EXPECT that already failed.
    return agents_.count(path) ? agents_[path] : "";
  }

  WebKitEngine engine_;
  std::map<std::string, std::string> agents_;
  std::map<std::string, int> requests_;
  LocalServer server_;
  LocalServer secure_server_{[this](SoupServerMessage* msg, const std::string& path) {
                               ++secure_requests_;
                               soup_server_message_set_status(msg, 200, nullptr);
                             },
                             LocalServer::Scheme::kHttps};
  // Stays zero when the TLS handshake is refused, because the handler only runs for a request that
  // got through.
  int secure_requests_ = 0;
};

// The WebKit web processes below this one, sandboxed or not.
std::set<pid_t> WebProcesses() {
  // Each /proc entry's parent pid, and its command name as the stat file gives it.
  std::map<pid_t, pid_t> parent;
  std::map<pid_t, std::string> name;
  std::error_code ec;
  // With an error code, a /proc that cannot be opened gives an empty walk instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string pid_text = entry.path().filename().string();
    // Only all-digit names in /proc are processes; entries such as "self" or "sys" are skipped.
    if (pid_text.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // The command name sits between the first '(' and the last ')', and may itself contain
    // parentheses, hence rfind.
    const size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 4 > line.size())
      continue;
    const pid_t pid = std::stoi(pid_text);
    name[pid] = line.substr(open + 1, close - open - 1);
    // After ") " come the one-letter state and a space, so the parent pid starts at close + 4; for
    // ") S 1234" that is "1234".
    parent[pid] = std::stoi(line.substr(close + 4));
  }
  std::set<pid_t> found;
  for (const auto& [pid, comm] : name) {
    // The kernel cuts the command name to 15 characters, so the prefix is matched in its cut form.
    if (comm.rfind("WebKitWebProces", 0) != 0) continue;
    // Climbs the ancestors until pid 1 or a parent not in the map, so web processes started
    // through an intermediate process also count.
    for (pid_t up = parent[pid]; up > 1; up = parent.count(up) ? parent[up] : 0) {
      if (up == getpid()) {
        found.insert(pid);
        break;
      }
    }
  }
  return found;
}

TEST_F(ShellEngineTest, AKilledPageProcessSaysSoAndRefreshLoadsThePageAgain) {
  StartApp({server_.Url("/tab")});
  TMainForm& main = app_->MainForm();
  TWebBrowser* wb = main.GetCurrentWB();
  ASSERT_NE(wb, nullptr);
  const std::string address = server_.Url("/tab");
  ASSERT_TRUE(Pump([&] { return requests_["/tab"] == 1 && !wb->Backend().IsLoading(); }, 30000));
  ASSERT_TRUE(Pump([&] { return main.e3.get_text() == address; }, 10000));
  const std::set<pid_t> processes = WebProcesses();
  ASSERT_FALSE(processes.empty());
  // SIGKILL gives the web processes no chance to exit cleanly, so the browser sees them end
  // unexpectedly.
  for (pid_t pid : processes) kill(pid, SIGKILL);
  ASSERT_TRUE(Pump([&] { return wb->PageEnded(); }, 30000));
  // The notice is on the screen, and the address stays for Refresh.
  auto* notice = Glib::wrap(GTK_CONTAINER(wb->Widget()))->get_children().back();
  EXPECT_EQ(notice->get_name(), "page-ended");
  EXPECT_TRUE(Pump([&] { return notice->get_mapped(); }, 5000));
  // Lets pending idle handlers run, so a late update of the address bar would show in the check
  // below.
  PumpIdle();
  EXPECT_EQ(main.e3.get_text(), address);
  EXPECT_EQ(wb->LocationURL(), address);
  main.sbrefreshClick();
  ASSERT_TRUE(Pump([&] { return requests_["/tab"] == 2 && !wb->Backend().IsLoading(); }, 30000));
  EXPECT_FALSE(wb->PageEnded());
  EXPECT_EQ(EvaluateInPage(*wb, "document.body.textContent"), "page");
  EXPECT_EQ(main.e3.get_text(), address);
  EXPECT_TRUE(main.RequestClose());
}

TEST_F(ShellEngineTest, AnAlertLoopHoldsOnlyItsOwnPage) {
  // In the first tab, which cannot be closed.
  StartApp({server_.Url("/loop")});
  TMainForm& main = app_->MainForm();
  TWebBrowser* wb = main.GetCurrentWB();
  ASSERT_NE(wb, nullptr);
  PageDialogs& dialogs = wb->Dialogs();
  auto stop_offered = [&] {
    GtkWidget* panel = dialogs.Panel();
    if (!panel) return false;
    for (Gtk::Widget* w : Glib::wrap(GTK_CONTAINER(panel))->get_children())
      if (w->get_name() == "page-dialog-stop") return true;
    return false;
  };
  // Three in a row, then the fourth offers to stop them.
  for (int i = 0; i < PageDialogs::kOfferAfter; ++i) {
    ASSERT_TRUE(Pump([&] { return dialogs.IsOpen(); }, 30000)) << i;
    EXPECT_FALSE(stop_offered()) << i;
    dialogs.Answer(true);
  }
  ASSERT_TRUE(Pump([&] { return dialogs.IsOpen(); }, 30000));
  EXPECT_TRUE(stop_offered());
  // The rest of the window works meanwhile, and a typed address is shown.
  const std::string after = server_.Url("/after");
  main.e3.set_text(after);
  // Refresh with a typed address navigates to it, even while the page's alert dialog is still
  // open.
  main.sbrefreshClick();
  ASSERT_TRUE(Pump(
      [&] {
        return requests_["/after"] == 1 && !wb->Backend().IsLoading() && wb->LocationURL() == after;
      },
      30000))
      << wb->LocationURL();
  EXPECT_EQ(EvaluateInPage(*wb, "document.body.textContent"), "page");
  // Leaving the page also removes its pending dialog.
  EXPECT_FALSE(dialogs.IsOpen());
  EXPECT_EQ(main.e3.get_text(), after);

  // Another tab with the loop closes.
  ASSERT_NE(main.OpenTab(server_.Url("/loop-tab"), "Blank Page"), nullptr);
  TWebBrowser* tab = main.GetCurrentWB();
  ASSERT_NE(tab, wb);
  ASSERT_TRUE(Pump([&] { return tab->Dialogs().IsOpen(); }, 30000));
  // Closes the active tab, the looping one, while its dialog is still open; the first tab must
  // keep working afterwards.
  main.CloseTabs1Click();
  PumpIdle();
  EXPECT_EQ(main.nbook.PageCount(), 1);
  EXPECT_EQ(EvaluateInPage(*wb, "document.body.textContent"), "page");
  EXPECT_TRUE(main.RequestClose());
}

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
        // A visible Refresh button marks the load as over in the toolbar, even though the page
        // shown is the engine's error page.
        return !wb->Backend().IsLoading() && wb->LocationURL() == address &&
               main.sbrefresh.get_visible();
      },
      30000))
      << wb->LocationURL();
  EXPECT_FALSE(wb->VerifiedConnection());
  EXPECT_FALSE(main.e3panel.get_style_context()->has_class("secure"));
  EXPECT_TRUE(main.e3panel.get_style_context()->has_class("insecure"));
  // The certificate is refused during the handshake, before any HTTP request can reach the
  // handler.
  EXPECT_EQ(secure_requests_, 0) << "nothing is asked of a host whose certificate failed";
  EXPECT_TRUE(main.RequestClose());
}

}  // namespace
}  // namespace orv::test
