/*
 * Checks three address helpers against tables of typed input. NormalizeNavigateAddress turns what
 * a user typed into an address that can be loaded. IsLocalFileAddress tells local files apart, and
 * IsScriptOrDataAddress flags script and data schemes. Whether a file exists comes from an
 * injected PathExists predicate, so results do not depend on the real disk, except where a
 * relative path is made absolute.
 */
#include "common/navigate_address.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(NavigateAddress, ForgivingNormalisation) {
  // Only the relative name page.html exists here, so the table shows that an absolute path becomes
  // a file address whether or not it exists, while page.htm, being both absent and relative, is
  // taken as a host.
  const PathExists exists = [](const std::string& p) { return p == "page.html"; };
  struct Case {
    const char* typed;
    const char* loaded;
  } cases[] = {
      {"", ""},
      {"   ", ""},
      {"  example.com  ", "http://example.com"},
      {"http://example.com/a b", "http://example.com/a%20b"},
      {"https://example.com/?q=a%20b&x=<y>", "https://example.com/?q=a%20b&x=%3Cy%3E"},
      {"localhost:8080/x", "http://localhost:8080/x"},
      {"127.0.0.1:8000/", "http://127.0.0.1:8000/"},
      {"about:blank", "about:blank"},
      {"mailto:a@b.test", "mailto:a@b.test"},
      {"/tmp/page.html", "file:///tmp/page.html"},
      {"/no/such/file", "file:///no/such/file"},
      {"page.htm", "http://page.htm"},
      {"file:///etc/hosts", "file:///etc/hosts"},
      {"caf\xC3\xA9.test/\xE2\x82\xAC", "http://caf%C3%A9.test/%E2%82%AC"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NormalizeNavigateAddress(c.typed, exists), c.loaded) << c.typed;
  }
  const std::string local = NormalizeNavigateAddress("page.html", exists);
  EXPECT_EQ(local.rfind("file:///", 0), 0u) << local;
  EXPECT_EQ(local.substr(local.size() - 10), "/page.html");
}

TEST(NavigateAddress, LocalFileAddresses) {
  const PathExists exists = [](const std::string& p) { return p == "/home/u/page.html"; };
  EXPECT_TRUE(IsLocalFileAddress("file:///etc/hosts", exists));
  EXPECT_TRUE(IsLocalFileAddress(" FILE:///x", exists));
  EXPECT_TRUE(IsLocalFileAddress("/home/u/page.html", exists));
  // An absolute path counts only when the predicate knows it, and a relative name is not matched
  // to an absolute one, whereas a file: scheme counts in any letter case and after leading blanks.
  EXPECT_FALSE(IsLocalFileAddress("/home/u/missing.html", exists));
  EXPECT_FALSE(IsLocalFileAddress("page.html", exists));
  EXPECT_FALSE(IsLocalFileAddress("http://x/", exists));
}

TEST(NavigateAddress, ScriptAndDataAddressesAreKnownHoweverWritten) {
  const struct {
    const char* address;
    bool refused;
  } cases[] = {
      {"javascript:alert(1)", true},
      {"  JavaScript:alert(1)", true},
      {"\x01java\tscr\nipt:alert(1)", true},
      {"vbscript:msgbox", true},
      {"data:text/html,<script>x</script>", true},
      {"http://example.test/javascript:x", false},
      {"page.html#javascript:x", false},
      {"mailto:a@b.test", false},
      {"javascriptx:1", false},
      {"", false},
  };
  // Refusal goes by the scheme alone, with letter case, leading control characters and embedded
  // tabs or newlines set aside; the word inside a path or fragment, or as part of a longer scheme
  // name, is not refused.
  for (const auto& c : cases) EXPECT_EQ(IsScriptOrDataAddress(c.address), c.refused) << c.address;
}

}  // namespace
}  // namespace orv
