// App owns the main window and every secondary window. It creates them once,
// in the fixed start-up order, and destroys them at exit.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/program_model.h"
#include "ui/services.h"

namespace Gtk {
class Window;
}

namespace orv {

class TMainForm;
class TWebBrowser;
class Tffavorit;
class Tfaddfav;
class Tfabout;
class Tftransparent;
class Tfrss;
class Tfmanage;
class Tfslide;
class Tfgoogle;
class Tfinfo1;
class Tfslike;
class Tfdesigner;
class Tfeditfavorites;
class Tfhint;
class Tfoptions;
class Tfred;
class Tfaddstring;
class Tfjezik;
class Tfdl;
class Tfhomepage;
class Tfdownloads;
class HistoryStore;
class Tfhistory;
class ClearBrowsingDataDialog;

// Which of the program's browsers one is. Code that treats them apart (what
// only a tab does) asks PurposeOf.
enum class BrowserPurpose {
  kFirstTab,      // the first tab's browser, made at start-up
  kTab,           // every other tab
  kStaging,       // Duplicate Tab's hidden browser
  kPopupCatcher,  // holds a blocked pop-up until the user answers
  kSidePanel,     // redirect mode's side panel
  kQuickSearch,   // the Quick Web Search window
  kDesigner,      // the page designer
  kReader,        // the RSS reader
};

class App {
 public:
  App(Services& services, std::vector<std::string> arguments);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Creates the main window (its creation runs start-up), then the other
  // windows, hidden, and shows the main window.
  void Start();

  // True once Start has made every window.
  bool Started() const { return started_; }

  // What a termination signal does: the main window's Exit. Asked for while
  // start-up is still running, it is remembered and carried out on the
  // first turn of the main loop after start-up, when every window exists
  // and everything has been read that the close writes back.
  void RequestExit();

  // Addresses another process of this program was asked to open (a link
  // from the desktop): each opens in a new tab after the active one, and
  // the main window comes to the front. None only brings the window up.
  // Asked for during start-up, they wait until it has finished.
  void OpenAddresses(const std::vector<std::string>& addresses);

  // Called by the main window once its close was allowed: saves what the
  // destruction saves, hides every window and tells the process to end.
  void MainFormClosed();
  std::function<void()> OnQuit;

  // Every window, in creation order.
  const std::vector<Gtk::Window*>& Windows() const { return windows_; }

  TMainForm& MainForm() { return *main_form_; }
  Tffavorit& ffavorit() { return *ffavorit_; }
  Tfaddfav& faddfav() { return *faddfav_; }
  Tfabout& fabout() { return *fabout_; }
  Tftransparent& ftransparent() { return *ftransparent_; }
  Tfrss& frss() { return *frss_; }
  Tfmanage& fmanage() { return *fmanage_; }
  Tfslide& fslide() { return *fslide_; }
  Tfgoogle& fgoogle() { return *fgoogle_; }
  Tfinfo1& finfo1() { return *finfo1_; }
  Tfslike& fslike() { return *fslike_; }
  Tfdesigner& fdesigner() { return *fdesigner_; }
  Tfeditfavorites& feditfavorites() { return *feditfavorites_; }
  Tfhint& fhint() { return *fhint_; }
  // Null until start-up has made it: page events arrive before.
  Tfhint* fhintIfMade() { return fhint_.get(); }
  Tfoptions& fOptions() { return *foptions_; }
  Tfred& fred() { return *fred_; }
  Tfaddstring& faddstring() { return *faddstring_; }
  Tfjezik& fjezik() { return *fjezik_; }
  Tfdl& fdl() { return *fdl_; }
  Tfhomepage& fhomepage() { return *fhomepage_; }
  Tfdownloads& fdownloads() { return *fdownloads_; }
  // Made when first asked for: few runs ever clear their data.
  ClearBrowsingDataDialog& ClearData();

  Services& services() { return services_; }

  // The state the windows share; it lives as long as the App.
  ProgramModel& Model() { return model_; }

  // The pages visited, in the Orvindel folder; the database opens on first
  // use. It outlives every window.
  HistoryStore& History();
  // The history window, made on first use.
  Tfhistory& fhistory();

  // Makes a browser of the program. It starts on the current user agent and
  // follows every later change of it for as long as it lives.
  std::unique_ptr<TWebBrowser> NewBrowser(BrowserPurpose purpose);
  // The purpose a browser was made for; none for one NewBrowser did not make.
  static std::optional<BrowserPurpose> PurposeOf(const TWebBrowser& browser);

 private:
  template <typename W>
  std::unique_ptr<W> Create();

  Services& services_;
  // Made before every window and gone after the last one.
  ProgramModel model_;
  std::vector<std::string> arguments_;
  std::vector<Gtk::Window*> windows_;
  bool closed_ = false;
  bool started_ = false;
  bool exit_pending_ = false;
  std::vector<std::vector<std::string>> pending_addresses_;
  std::unique_ptr<HistoryStore> history_;

  std::unique_ptr<TMainForm> main_form_;
  std::unique_ptr<Tffavorit> ffavorit_;
  std::unique_ptr<Tfaddfav> faddfav_;
  std::unique_ptr<Tfabout> fabout_;
  std::unique_ptr<Tftransparent> ftransparent_;
  std::unique_ptr<Tfrss> frss_;
  std::unique_ptr<Tfmanage> fmanage_;
  std::unique_ptr<Tfslide> fslide_;
  std::unique_ptr<Tfgoogle> fgoogle_;
  std::unique_ptr<Tfinfo1> finfo1_;
  std::unique_ptr<Tfslike> fslike_;
  std::unique_ptr<Tfdesigner> fdesigner_;
  std::unique_ptr<Tfeditfavorites> feditfavorites_;
  std::unique_ptr<Tfhint> fhint_;
  std::unique_ptr<Tfoptions> foptions_;
  std::unique_ptr<Tfred> fred_;
  std::unique_ptr<Tfaddstring> faddstring_;
  std::unique_ptr<Tfjezik> fjezik_;
  std::unique_ptr<Tfdl> fdl_;
  std::unique_ptr<Tfhomepage> fhomepage_;
  std::unique_ptr<Tfdownloads> fdownloads_;
  std::unique_ptr<Tfhistory> fhistory_;
  std::unique_ptr<ClearBrowsingDataDialog> clear_data_;
};

// The beginnings of the names of the files of the user's own browsing in the
// Orvindel folder (the open tabs, the history, the cookies): a private
// window's copy of the folder leaves them out.
std::vector<std::string> UserBrowsingFiles();

// Shows whatever escapes a handler in a modal message box and goes on.
// Installs itself for gtkmm's signal handlers and for raw engine callbacks.
void InstallErrorReport(Dialogs& dialogs, std::function<Gtk::Window*()> parent);

}  // namespace orv
