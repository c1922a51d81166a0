// The options a terminal user expects, and everything else as an address.
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using Action = CommandLine::Action;

// Arguments are given without the program name. private_window defaults to false, so only the
// cases that expect a private window set it, and every case expects an empty error.
TEST(CommandLineTest, ReadsOptionsAndAddresses) {
  struct Case {
    std::vector<std::string> arguments;
    Action action;
    std::vector<std::string> addresses;
    bool private_window = false;
  };
  // Help and version win over what follows them: "--bogus" after "--version" raises no error.
  // Addresses seen before "-h" are still kept. "--private" counts wherever it stands, unless it
  // comes after "--".
  const Case cases[] = {
      {{}, Action::kRun, {}},
      {{"example.com", "", "http://127.0.0.1/"},
       Action::kRun,
       {"example.com", "", "http://127.0.0.1/"}},
      {{"--help"}, Action::kHelp, {}},
      {{"-h"}, Action::kHelp, {}},
      {{"a.html", "-h"}, Action::kHelp, {"a.html"}},
      {{"--version", "--bogus"}, Action::kVersion, {}},
      {{"--set-default-browser"}, Action::kSetDefaultBrowser, {}},
      {{"--startup-step-count"}, Action::kStartupStepCount, {}},
      {{"--private", "example.com"}, Action::kRun, {"example.com"}, true},
      {{"a.html", "--private"}, Action::kRun, {"a.html"}, true},
      {{"--", "--private"}, Action::kRun, {"--private"}, false},
      // After "--" an argument that looks like an option is an address.
      {{"--", "-h", "--version"}, Action::kRun, {"-h", "--version"}},
  };
  for (const Case& c : cases) {
    // PrintToString shows the whole argument vector in a failure, including an empty argument.
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.addresses, c.addresses);
    EXPECT_EQ(line.private_window, c.private_window);
    EXPECT_EQ(line.error, "");
  }
}

TEST(CommandLineTest, AnUnknownOptionIsOneLineNamingItAndTheHelp) {
  // A later "--help" must not hide the unknown option before it. A lone "-", an option with an
  // "=value" and bundled short letters are each unknown.
  for (const std::string option : {"-x", "--bogus", "-", "--help=1", "-hv"}) {
    const CommandLine line = ParseCommandLine({"example.com", option, "--help"});
    EXPECT_EQ(line.action, Action::kUsageError) << option;
    // The option must appear quoted in the message, and the message must point to --help.
    EXPECT_NE(line.error.find("'" + option + "'"), std::string::npos) << line.error;
    EXPECT_NE(line.error.find("--help"), std::string::npos) << line.error;
    // The message is one line, with no newline inside it or at its end.
    EXPECT_EQ(line.error.find('\n'), std::string::npos) << line.error;
  }
}

TEST(CommandLineTest, UsageAndVersionTexts) {
  EXPECT_EQ(VersionText(), "Orvindel 1.2.0.0\n");
  const std::string usage = UsageText();
  // The usage text must name every option the parser accepts, as well as the two environment
  // variables it documents.
  for (const char* word : {"Usage: orvindel", "--help", "--version", "--set-default-browser",
                           "--private", "XDG_DATA_HOME", "GDK_BACKEND"}) {
    EXPECT_NE(usage.find(word), std::string::npos) << word;
  }
}

// The first argument plays the display name and the second the backend the user chose, with null
// meaning unset. X11 is chosen only when the display is set and non-empty and no backend is set at
// all; even an empty choice counts as set.
TEST(CommandLineTest, X11OnWaylandUnlessTheUserChoseABackend) {
  EXPECT_TRUE(ShouldUseX11Backend("wayland-0", nullptr));
  EXPECT_FALSE(ShouldUseX11Backend("wayland-0", "wayland"));
  EXPECT_FALSE(ShouldUseX11Backend("wayland-0", ""));
  EXPECT_FALSE(ShouldUseX11Backend(nullptr, nullptr));
  EXPECT_FALSE(ShouldUseX11Backend("", nullptr));
}

}  // namespace
}  // namespace orv
