// An in-process HTTP server on 127.0.0.1 with a free port, answering on the
// test's own main loop.
#pragma once

#include <libsoup/soup.h>

#include <functional>
#include <string>

#include "platform/glib_ptr.h"

namespace orv::test {

class LocalServer {
 public:
  using Handler = std::function<void(SoupServerMessage* message, const std::string& path)>;

  enum class Scheme { kHttp, kHttps };

  // kHttps answers over TLS with a self-signed certificate for 127.0.0.1,
  // which no client trusts: the certificate error of a real site.
  explicit LocalServer(Handler handler, Scheme scheme = Scheme::kHttp);
  ~LocalServer();
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:PORT" (https for kHttps) followed by `path`, which
  // starts with "/".
  std::string Url(const std::string& path) const;

  // The value of a request header, empty when absent.
  static std::string Header(SoupServerMessage* message, const char* name);

 private:
  static void Handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                     gpointer data);

  Handler handler_;
  Scheme scheme_;
  GObjectPtr<SoupServer> server_;
  int port_ = 0;
};

}  // namespace orv::test
