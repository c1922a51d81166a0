// Preferences and the program's place in the system: the Options and About
// windows, the engine's cache, and the page designer.
#include "app/app.h"
#include "designer/designer_window.h"
#include "prefs/about_window.h"
#include "prefs/clear_data_dialog.h"
#include "prefs/options_window.h"
#include "shell/downloads_window.h"
#include "shell/main_window.h"
#include "ui/services.h"

namespace orv {

void TMainForm::Options1Click() { app_.fOptions().Execute(); }

void TMainForm::AboutOrvindel1Click() { app_.fabout().Execute(); }

void TMainForm::WYSIWYGDesignerdevelopmentversion1Click() { app_.fdesigner().Open(e3.get_text()); }

void TMainForm::ClearTemporaryInternetFiles() { services_.engine->ClearCache(); }

void TMainForm::DeleteTemporaryInternetFiles2Click() { ClearTemporaryInternetFiles(); }

void TMainForm::SetEngineEmulationLevel() {
  // WebKit has no document-mode emulation levels: there is nothing to set.
}

void TMainForm::deleterefreshClick() {
  Settings.ClearCacheOnRefresh = !Settings.ClearCacheOnRefresh;
  poptoolPopup();
}

void TMainForm::ClearBrowsingDataClick() { app_.ClearData().Execute(this); }

void TMainForm::Downloads1Click() { app_.fdownloads().ShowList(); }

}  // namespace orv
