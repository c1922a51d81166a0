// Tfdownloads: the downloads of this run, each with its progress, size and
// speed; Cancel while one runs, Open and Show in Folder once it is done.
// It also takes every file the engine offers: it asks where to save it,
// has it written into a partial file beside that place, moves it there once
// complete, and announces how it ended.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/observable.h"
#include "engine/browser_backend.h"
#include "shell/download_list.h"
#include "ui/secondary_window.h"

namespace orv {

class Tfdownloads : public SecondaryWindow, public DownloadEvents {
 public:
  Tfdownloads(App& app, Services& services);
  ~Tfdownloads() override;

  // Shows the list over the main window; every ended download counts as
  // seen.
  void ShowList();

  // The row at `index` of the list (in the order of the model's rows)
  // becomes the selected one; -1 selects none. The buttons follow it.
  void SelectRow(int index);
  void CancelClick();
  void OpenClick();
  void FolderClick();
  void ClearClick();

  Gtk::TreeView List;
  Gtk::Button CancelButton{"_Cancel", true};
  Gtk::Button OpenButton{"_Open", true};
  Gtk::Button FolderButton{"Show in _Folder", true};
  Gtk::Button ClearButton{"C_lear List", true};

  // DownloadEvents: called by the engine.
  std::string DownloadDestination(EngineDownload& download,
                                  const std::string& suggested_name) override;
  void DownloadProgress(EngineDownload& download, uint64_t received, uint64_t total) override;
  void DownloadFinished(EngineDownload& download) override;
  void DownloadFailed(EngineDownload& download, const std::string& error, bool cancelled) override;

 private:
  struct Transfer {
    EngineDownload* download;
    uint64_t id;
    std::string partial;
    // The user agreed to replace a file that was already there.
    bool replace;
  };
  struct Columns : Gtk::TreeModelColumnRecord {
    Columns() {
      add(id);
      add(name);
      add(percent);
      add(progress);
      add(size);
      add(speed);
    }
    Gtk::TreeModelColumn<uint64_t> id;
    Gtk::TreeModelColumn<Glib::ustring> name;
    Gtk::TreeModelColumn<int> percent;
    Gtk::TreeModelColumn<Glib::ustring> progress;
    Gtk::TreeModelColumn<Glib::ustring> size;
    Gtk::TreeModelColumn<Glib::ustring> speed;
  };

  DownloadList& Downloads();
  Transfer* TransferOf(EngineDownload& download);
  void Forget(EngineDownload& download);
  // Moves a complete file into place; answers its final path, or throws.
  std::string MoveIntoPlace(const Transfer& transfer, const std::string& path);
  void Announce(const DownloadRow& row);
  void Refill();
  const DownloadRow* Selected();
  void UpdateButtons();
  void ShowMark(bool marked);

  Columns columns_;
  Glib::RefPtr<Gtk::ListStore> store_;
  std::vector<Transfer> transfers_;
  Connection list_changed_;
  Connection unseen_changed_;
};

}  // namespace orv
