/*
 * Reads the program's arguments into a CommandLine and supplies the help text, the version line
 * and the X11 backend check. ParseCommandLine walks the arguments once, left to right; an argument
 * that ends the reading returns at once, so nothing after it is looked at.
 */
#include "app/command_line.h"

namespace orv {

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  bool options_ended = false;
  for (const std::string& argument : arguments) {
    // A lone "-" is not an address here and ends up a usage error: only empty arguments, ones not
    // starting with '-', and anything after "--" count as addresses.
    if (options_ended || argument.empty() || argument[0] != '-') {
      line.addresses.push_back(argument);
    } else if (argument == "--") {
      options_ended = true;
    } else if (argument == "--help" || argument == "-h") {
      line.action = CommandLine::Action::kHelp;
      return line;
    } else if (argument == "--version") {
      line.action = CommandLine::Action::kVersion;
      return line;
    } else if (argument == "--private") {
      line.private_window = true;
    } else if (argument == "--set-default-browser") {
      // Unlike help and version this does not return, so later addresses and options are still
      // read, and a later --help or unknown option replaces the action.
      line.action = CommandLine::Action::kSetDefaultBrowser;
    } else if (argument == "--startup-step-count") {
      // For the stress check, which signals each step in turn; not listed in
      // the usage text.
      line.action = CommandLine::Action::kStartupStepCount;
      return line;
    } else {
      line.action = CommandLine::Action::kUsageError;
      line.error =
          "orvindel: unknown option '" + argument + "' (try 'orvindel --help' for the options)";
      return line;
    }
  }
  return line;
}

std::string UsageText() {
  return "Usage: orvindel [OPTION]... [ADDRESS]...\n"
         "A tabbed web browser. Each ADDRESS (a web address or a local file) is\n"
         "opened in turn in the first tab; with several, the last one stays.\n"
         "\n"
         "Options:\n"
         "  -h, --help               print this help and exit\n"
         "      --version            print the version and exit\n"
         "      --private            open the addresses in a private window: a program\n"
         "                           of its own that keeps no history, cookies, cache,\n"
         "                           open tabs or settings once it closes\n"
         "      --set-default-browser\n"
         "                           make Orvindel the desktop's web browser and the\n"
         "                           program for HTML files and web archives, then exit\n"
         "  --                       every later argument is an address\n"
         "\n"
         "Settings, lists and feed digests are kept in $XDG_DATA_HOME/Orvindel\n"
         "(~/.local/share/Orvindel when XDG_DATA_HOME is not set).\n"
         "On a Wayland session the program runs through XWayland unless GDK_BACKEND\n"
         "is set. See orvindel(1) for the files and the environment.\n";
}

std::string VersionText() { return std::string("Orvindel ") + ORV_VERSION + "\n"; }

bool ShouldUseX11Backend(const char* wayland_display, const char* gdk_backend) {
  // An empty WAYLAND_DISPLAY counts as unset, while any GDK_BACKEND, even empty, keeps the user's
  // choice; for example ("wayland-0", null) gives true and ("wayland-0", "") gives false.
  return wayland_display && *wayland_display && !gdk_backend;
}

}  // namespace orv
