// Process entry: initialise the toolkit, create every window, run the main
// loop until the main window has closed.
#include <glib-unix.h>
#include <gtkmm.h>

#include <csignal>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/command_line.h"
#include "app/instance_handover.h"
#include "engine/webkit_backend.h"
#include "platform/desktop_integration.h"
#include "platform/error_report.h"
#include "platform/files.h"
#include "platform/private_data_folder.h"
#include "platform/startup_steps.h"
#include "shell/main_window.h"

namespace {

// The App once it exists, and whether a signal came before it did.
struct SignalTarget {
  orv::App* app = nullptr;
  bool exit_requested = false;
};

gboolean OnTerminationSignal(gpointer data) {
  // A session logout or kill closes the browser the way "Exit" does, so the
  // settings are saved; during start-up, once start-up has finished.
  auto* target = static_cast<SignalTarget*>(data);
  if (!target->app) {
    target->exit_requested = true;
  } else {
    orv::RunReported([&] { target->app->RequestExit(); });
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  const orv::CommandLine command_line =
      orv::ParseCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  switch (command_line.action) {
    case orv::CommandLine::Action::kHelp:
      std::cout << orv::UsageText();
      return 0;
    case orv::CommandLine::Action::kVersion:
      std::cout << orv::VersionText();
      return 0;
    case orv::CommandLine::Action::kStartupStepCount:
      std::cout << orv::kStartupStepCount << '\n';
      return 0;
    case orv::CommandLine::Action::kUsageError:
      std::cerr << command_line.error << '\n';
      return 2;
    case orv::CommandLine::Action::kSetDefaultBrowser: {
      // Registers the program with the desktop and ends, opening no window.
      std::string why;
      if (orv::RegisterAsDefaultBrowser(orv::Folders::FromSystem().program_path, &why)) return 0;
      std::cerr << "orvindel: could not register as the default browser: " << why << '\n';
      return 1;
    }
    case orv::CommandLine::Action::kRun:
      break;
  }
  std::vector<std::string> arguments = command_line.addresses;

  // A private window reads the user's settings and lists from a copy, and
  // whatever it writes goes with the copy when it ends. So do the caches of
  // every library under it (the graphics driver's compiled shaders among
  // them): the cache folder is set before anything asks where it is, and
  // the engine's processes inherit it.
  std::optional<orv::PrivateDataFolder> private_folder;
  if (command_line.private_window) {
    try {
      private_folder.emplace(orv::Folders::FromSystem().data_dir, g_get_user_runtime_dir(),
                             orv::UserBrowsingFiles());
    } catch (const orv::FileError& e) {
      std::cerr << "orvindel: " << e.what() << '\n';
      return 1;
    }
    g_setenv("XDG_CACHE_HOME", (private_folder->data_dir() + "cache").c_str(), TRUE);
  }

  // The floating bar needs X11; a Wayland session runs the program through
  // XWayland unless the user chose a backend. Set before GTK reads it.
  if (orv::ShouldUseX11Backend(g_getenv("WAYLAND_DISPLAY"), g_getenv("GDK_BACKEND"))) {
    g_setenv("GDK_BACKEND", "x11", TRUE);
  }

  // Caught from the first moment: a signal during start-up must close the
  // program cleanly, not kill it halfway.
  static SignalTarget signal_target;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    g_unix_signal_add(signal, OnTerminationSignal, &signal_target);
  }

  // The command line is ours: the toolkit sees only the program name. One
  // instance a user takes the addresses the desktop opens; an instance that
  // New Session starts runs on its own. Without a session bus every
  // instance runs on its own.
  int toolkit_argc = 1;
  char* toolkit_argv[] = {argv[0], nullptr};
  char** toolkit_argv_ptr = toolkit_argv;
  Glib::set_prgname("orvindel");
  // A private window is always an instance of its own.
  const bool new_instance =
      g_getenv(orv::kNewInstanceVariable) != nullptr || command_line.private_window;
  g_unsetenv(orv::kNewInstanceVariable);
  auto application = Gtk::Application::create(
      toolkit_argc, toolkit_argv_ptr, "org.orvindel.Browser",
      new_instance ? Gio::APPLICATION_NON_UNIQUE : Gio::APPLICATION_FLAGS_NONE);
  Glib::set_application_name(orv::kApplicationTitle);
  // The windows' class (WM_CLASS) is the one the desktop entries name as
  // StartupWMClass, so a dock groups the windows under the program's icon.
  gdk_set_program_class(orv::kWindowClass);
  // A file opened in a private window is not listed among the desktop's
  // recent files.
  if (GtkSettings* settings = gtk_settings_get_default(); settings && private_folder) {
    g_object_set(settings, "gtk-recent-files-enabled", FALSE, nullptr);
  }
  orv::App* running_app = nullptr;
  auto open_action = Gio::SimpleAction::create(orv::kOpenAddressesAction, Glib::VariantType("as"));
  open_action->signal_activate().connect([&running_app](const Glib::VariantBase& parameter) {
    const auto addresses =
        Glib::VariantBase::cast_dynamic<Glib::Variant<std::vector<Glib::ustring>>>(parameter).get();
    if (running_app) {
      orv::RunReported([&] {
        running_app->OpenAddresses(std::vector<std::string>(addresses.begin(), addresses.end()));
      });
    }
  });
  application->add_action(open_action);
  if (!new_instance && orv::HandOverToRunningInstance(application, arguments)) return 0;

  orv::GtkDialogs dialogs;
  orv::SubprocessLauncher launcher;
  orv::XdgMailService mail;
  orv::Services services;
  services.folders = orv::Folders::FromSystem();
  if (private_folder) {
    services.folders.data_dir = private_folder->data_dir();
    services.private_window = true;
  }
  services.dialogs = &dialogs;
  services.launcher = &launcher;
  services.mail = &mail;
  services.screen = orv::PrimaryScreenSize;
  services.notify = orv::SendDesktopNotification;
  orv::ConfigureWebEngine(services.folders.OrvindelDir(), services.private_window);
  orv::WebKitEngine engine;
  services.engine = &engine;
  orv::SoupHttpService http;
  services.http = &http;

  orv::App app(services, std::move(arguments));
  running_app = &app;
  signal_target.app = &app;
  if (signal_target.exit_requested) app.RequestExit();
  orv::InstallErrorReport(dialogs, [&app]() -> Gtk::Window* { return &app.MainForm(); });
  app.OnQuit = [&application] { application->quit(); };

  // Windows are made before the loop runs; activation has nothing to add.
  application->signal_activate().connect([] {});
  app.Start();
  application->hold();
  const int status = application->run();
  signal_target.app = nullptr;
  running_app = nullptr;
  return status;
}
