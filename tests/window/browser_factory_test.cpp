// The one browser factory: every browser it makes starts on the current
// user agent and follows each later change of it while it lives, whichever
// window it serves.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/app.h"
#include "shell/main_window.h"
#include "window_fixture.h"

namespace orv::test {
namespace {

class BrowserFactoryTest : public WindowTest {
 protected:
  ProgramModel& Model() { return app_->Model(); }
  static const std::string& AgentOf(TWebBrowser& browser) {
    return static_cast<FakeBackend&>(browser.Backend()).user_agent();
  }
};

TEST_F(BrowserFactoryTest, EachPurposesBrowserStartsOnTheCurrentAgentAndFollowsIt) {
  StartApp();
  ASSERT_TRUE(Settle());
  Model().UserAgent = "Agent/2";
  const BrowserPurpose purposes[] = {BrowserPurpose::kFirstTab,  BrowserPurpose::kTab,
                                     BrowserPurpose::kStaging,   BrowserPurpose::kPopupCatcher,
                                     BrowserPurpose::kSidePanel, BrowserPurpose::kQuickSearch,
                                     BrowserPurpose::kDesigner,  BrowserPurpose::kReader};
  std::vector<std::unique_ptr<TWebBrowser>> browsers;
  for (BrowserPurpose purpose : purposes) {
    browsers.push_back(app_->NewBrowser(purpose));
    EXPECT_EQ(AgentOf(*browsers.back()), "Agent/2") << static_cast<int>(purpose);
    EXPECT_EQ(browsers.back()->UserAgent(), "Agent/2");
    EXPECT_EQ(App::PurposeOf(*browsers.back()), purpose);
  }
  Model().UserAgent = "Agent/3";
  for (auto& browser : browsers) EXPECT_EQ(AgentOf(*browser), "Agent/3");

  // A browser that has gone is no longer told; the others still are.
  const size_t agent_lines = std::count(web_.log.begin(), web_.log.end(), "agent Agent/4");
  browsers.erase(browsers.begin());
  Model().UserAgent = "Agent/4";
  EXPECT_EQ(std::count(web_.log.begin(), web_.log.end(), "agent Agent/4") - agent_lines,
            static_cast<std::ptrdiff_t>(browsers.size() + 1))
      << "the ones here and the first tab's";
  // An equal value tells nobody.
  const size_t lines = web_.log.size();
  Model().UserAgent = "Agent/4";
  EXPECT_EQ(web_.log.size(), lines);
}

TEST_F(BrowserFactoryTest, TheProgramsBrowsersFollowTheAgentInAnyTab) {
  StartApp({"http://start.test/"});
  ASSERT_TRUE(Settle());
  TMainForm& main = app_->MainForm();
  main.NewTab20Click();
  TWebBrowser* tab = main.GetCurrentWB();
  ASSERT_NE(tab, nullptr);
  ASSERT_NE(tab, main.FirstBrowser());
  EXPECT_EQ(App::PurposeOf(*tab), BrowserPurpose::kTab);
  EXPECT_EQ(App::PurposeOf(*main.FirstBrowser()), BrowserPurpose::kFirstTab);
  // Chosen while the new tab is active, the agent reaches the first tab at
  // once too, not only when it is selected again.
  main.CurrentUserAgent = "Chosen/1";
  EXPECT_EQ(AgentOf(*tab), "Chosen/1");
  EXPECT_EQ(AgentOf(*main.FirstBrowser()), "Chosen/1");
  EXPECT_EQ(Model().UserAgent, "Chosen/1");
}

}  // namespace
}  // namespace orv::test
