// The program's command line: the options a terminal user expects, and the
// addresses to open. Decided without a toolkit, so that --help and --version
// answer with no display and no network.
#pragma once

#include <string>
#include <vector>

namespace orv {

struct CommandLine {
  enum class Action {
    kRun,                // open the browser on `addresses`
    kHelp,               // print UsageText() and exit 0
    kVersion,            // print VersionText() and exit 0
    kSetDefaultBrowser,  // register with the desktop and exit
    kStartupStepCount,   // print the number of start-up steps and exit 0
    kUsageError,         // print `error` to standard error and exit 2
  };
  Action action = Action::kRun;
  // Every argument that is not an option, in order, empty ones included.
  std::vector<std::string> addresses;
  // --private: a window of its own whose browsing leaves nothing on disk.
  bool private_window = false;
  // One line naming the unknown option and pointing at --help.
  std::string error;
};

// Reads the arguments after the program name, left to right. --help, -h and
// --version end the reading; any other argument that starts with '-' and is
// not an option of ours is a usage error. After "--" every argument is an
// address, even one that starts with '-'.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The text --help prints: usage, options, files and environment.
std::string UsageText();

// "Orvindel 1.2.0.0" and a newline.
std::string VersionText();

// Whether GTK must be told to use X11 before it starts: on a Wayland session
// (WAYLAND_DISPLAY set and not empty) unless the user chose a backend
// (GDK_BACKEND set, even empty). The floating bar's placement, keep-above and
// shape need X11, which a Wayland session offers through XWayland. Either
// argument may be null, meaning the variable is not set.
bool ShouldUseX11Backend(const char* wayland_display, const char* gdk_backend);

}  // namespace orv
