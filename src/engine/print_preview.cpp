/*
 * Shows a PDF in a toplevel window through a TWebBrowser built on the given backend, and owns that
 * file and its folder. Show navigates the viewer to the path; Close and Escape only hide the
 * window. DropPdf deletes the file and its folder when Show gets a different path and in the
 * destructor. MakePreviewFolder makes a temporary folder for such a file.
 */
#include "engine/print_preview.h"

#include <glib/gstdio.h>

#include "engine/web_browser.h"

namespace orv {

PrintPreviewWindow::PrintPreviewWindow(std::unique_ptr<BrowserBackend> viewer)
    : viewer_(std::make_unique<TWebBrowser>(std::move(viewer))) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  g_object_ref_sink(window_);
  window_ref_.reset(window_);
  gtk_window_set_default_size(GTK_WINDOW(window_), 760, 860);
  gtk_container_add(GTK_CONTAINER(window_), viewer_->Widget());
  g_signal_connect(window_, "delete-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEvent*, PrintPreviewWindow* w) {
                     w->Close();
                     return TRUE;
                   }),
                   this);
  g_signal_connect(window_, "key-press-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventKey* e, PrintPreviewWindow* w) -> gboolean {
                     if (e->keyval != GDK_KEY_Escape) return FALSE;
                     w->Close();
                     return TRUE;
                   }),
                   this);
}

PrintPreviewWindow::~PrintPreviewWindow() {
  // The viewer's widget leaves the window and the viewer is released before the window itself is
  // destroyed.
  if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(window_))) {
    gtk_container_remove(GTK_CONTAINER(window_), child);
  }
  viewer_.reset();
  gtk_widget_destroy(window_);
  DropPdf();
}

void PrintPreviewWindow::Show(GtkWindow* parent, const std::string& caption,
                              const std::string& pdf_path) {
  // Showing the same path again keeps the file and reloads it.
  if (pdf_path != pdf_path_) DropPdf();
  pdf_path_ = pdf_path;
  gtk_window_set_title(GTK_WINDOW(window_), caption.c_str());
  if (parent) gtk_window_set_transient_for(GTK_WINDOW(window_), parent);
  viewer_->Navigate(pdf_path_);
  gtk_widget_show_all(window_);
  gtk_window_present(GTK_WINDOW(window_));
}

void PrintPreviewWindow::Close() { gtk_widget_hide(window_); }

bool PrintPreviewWindow::Visible() const { return gtk_widget_get_visible(window_); }

void PrintPreviewWindow::DropPdf() {
  if (pdf_path_.empty()) return;
  // The folder is removed only if deleting the file left it empty; neither result is checked.
  g_unlink(pdf_path_.c_str());
  const GCharPtr folder(g_path_get_dirname(pdf_path_.c_str()));
  g_rmdir(folder.get());
  pdf_path_.clear();
}

std::string MakePreviewFolder() {
  // g_dir_make_tmp replaces the XXXXXX and makes the folder readable only by its owner.
  const GCharPtr dir(g_dir_make_tmp("orvindel-preview-XXXXXX", nullptr));
  return dir ? dir.get() : "";
}

}  // namespace orv
