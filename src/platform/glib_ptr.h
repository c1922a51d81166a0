// Owners of memory that GLib, GIO, libsoup and WebKit hand to the caller. A
// pointer the caller must free goes into one of these the moment it arrives,
// so every path frees it once, an early return and an exception included.
#pragma once

#include <glib-object.h>
#include <glib.h>

#include <memory>

namespace orv {

namespace glib_detail {
template <auto Free>
struct FreeWith {
  template <typename T>
  void operator()(T* p) const {
    Free(p);
  }
};

template <typename Item, auto FreeItem>
struct FreeSListWith {
  void operator()(GSList* list) const {
    g_slist_free_full(list, [](gpointer item) { FreeItem(static_cast<Item*>(item)); });
  }
};
}  // namespace glib_detail

// A pointer freed by the function `Free` of the library that made it:
// GlibPtr<GBytes, g_bytes_unref>, GlibPtr<SoupMessage, g_object_unref>.
template <typename T, auto Free>
using GlibPtr = std::unique_ptr<T, glib_detail::FreeWith<Free>>;

// Text that the caller frees with g_free.
using GCharPtr = GlibPtr<gchar, g_free>;
// A null-terminated list of texts that the caller frees with g_strfreev.
using GStrvPtr = GlibPtr<gchar*, g_strfreev>;

// A reference to a GObject, dropped with g_object_unref.
template <typename T>
using GObjectPtr = GlibPtr<T, g_object_unref>;

// A list whose links and items the caller frees, each item with `FreeItem`:
// GSListPtr<GUri, g_uri_unref> for the addresses a SoupServer listens on.
template <typename Item, auto FreeItem>
using GSListPtr = std::unique_ptr<GSList, glib_detail::FreeSListWith<Item, FreeItem>>;

// Receives the error of a call that reports through GError** and frees it.
class GErrorSlot {
 public:
  GErrorSlot() = default;
  ~GErrorSlot() { g_clear_error(&error_); }
  GErrorSlot(const GErrorSlot&) = delete;
  GErrorSlot& operator=(const GErrorSlot&) = delete;

  // For the call's GError** parameter; an error held before is dropped.
  GError** out() {
    g_clear_error(&error_);
    return &error_;
  }
  GError* get() const { return error_; }
  explicit operator bool() const { return error_ != nullptr; }
  // The error's message, empty when there is none.
  const char* message() const { return error_ && error_->message ? error_->message : ""; }
  bool Matches(GQuark domain, int code) const { return g_error_matches(error_, domain, code); }

 private:
  GError* error_ = nullptr;
};

}  // namespace orv
