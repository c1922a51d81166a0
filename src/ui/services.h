// What every window is handed besides the App: the program's view of the
// system, replaceable in tests.
#pragma once

#include <functional>
#include <vector>

#include "common/screen_size.h"
#include "engine/engine_service.h"
#include "platform/folders.h"
#include "platform/http_service.h"
#include "platform/launcher.h"
#include "platform/mail.h"
#include "ui/dialogs.h"

namespace orv {

struct Services {
  Folders folders;
  // A private window's instance: its data folder is a scratch copy that
  // goes with it, its engine keeps nothing, and it records and saves
  // nothing of the user's browsing.
  bool private_window = false;
  Dialogs* dialogs = nullptr;
  Launcher* launcher = nullptr;
  MailService* mail = nullptr;
  EngineService* engine = nullptr;
  HttpService* http = nullptr;
  // Shows a desktop notification; one with the same `id` replaces it.
  // Nothing is shown without it.
  std::function<void(const std::string& id, const std::string& title, const std::string& body)>
      notify;
  // Size of the primary monitor.
  std::function<ScreenSize()> screen;
};

// The primary monitor's size as GDK reports it.
ScreenSize PrimaryScreenSize();

// Every monitor's rectangle, the primary one first.
std::vector<ScreenRect> MonitorRects();

}  // namespace orv
