// Common ground of the windows the App creates after the main window: each
// is created once at start-up, hidden, and only shown and hidden afterwards.
#pragma once

#include <gtkmm.h>

#include <optional>
#include <string>

namespace orv {

class App;
struct Services;

enum class ModalResult { kOk, kCancel };

class SecondaryWindow : public Gtk::Window {
 public:
  SecondaryWindow(App& app, Services& services, const std::string& name, const std::string& caption)
      : app_(app), services_(services) {
    set_name(name);
    set_title(caption);
  }

  // Shows the window over `parent` and waits, with the program's events
  // still running, until EndModal closes it. The end of the program counts
  // as Cancel, and so does asking a window that is already showing.
  ModalResult ShowModal(Gtk::Window* parent);
  // Closes a window that ShowModal is waiting on with `result`.
  void EndModal(ModalResult result);
  // Shown by ShowModal and not yet asked to close.
  bool Showing() const { return showing_ && !result_; }

 protected:
  // What asked the window to close.
  enum class CloseCause { kCloseBox, kEscape };
  // When Escape asks the window to close.
  enum class EscapeRule { kWhileModal, kAlways, kNever };

  App& app() { return app_; }
  Services& services() { return services_; }
  // Makes this a dialog of a fixed size, without a taskbar entry, centred
  // on the screen.
  void FixedDialog();
  // Runs just before a modal showing.
  virtual void BeforeShow() {}
  // Runs once the window is up, before the wait for EndModal begins.
  virtual void AfterShow() {}
  // The one way the user closes a window: the close box, and Escape as
  // SetEscapeRule says. The default ends a modal showing with Cancel and
  // otherwise hides the window; a window with its own closing rules (a
  // question first, changes kept) overrides this, never the events.
  virtual void CloseRequested(CloseCause cause);
  void SetEscapeRule(EscapeRule rule) { escape_rule_ = rule; }
  // A window shown modally takes the keyboard, unless it is a notice that
  // must leave it where it is.
  void SetTakesFocusWhenShown(bool takes) { takes_focus_ = takes; }

 private:
  bool on_delete_event(GdkEventAny* event) final;
  bool on_key_press_event(GdkEventKey* event) final;

  App& app_;
  Services& services_;
  bool showing_ = false;
  bool takes_focus_ = true;
  EscapeRule escape_rule_ = EscapeRule::kWhileModal;
  std::optional<ModalResult> result_;
};

}  // namespace orv
