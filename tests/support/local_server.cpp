#include "local_server.h"

#include <gtest/gtest.h>

namespace orv::test {

LocalServer::LocalServer(Handler handler, Scheme scheme)
    : handler_(std::move(handler)), scheme_(scheme) {
  GErrorSlot error;
  GObjectPtr<GTlsCertificate> certificate;
  if (scheme == Scheme::kHttps) {
    certificate.reset(g_tls_certificate_new_from_file(ORV_TEST_CERTIFICATE, error.out()));
    if (!certificate) {
      ADD_FAILURE() << "no test certificate: " << error.message();
      return;
    }
  }
  // The certificate goes in as the tls-certificate property only when one was loaded; plain HTTP
  // gets a server with no properties.
  server_.reset(certificate ? soup_server_new("tls-certificate", certificate.get(), nullptr)
                            : soup_server_new(nullptr, nullptr));
  // A null path registers the handler for every path; `this` is the user data that Handle casts
  // back.
  soup_server_add_handler(server_.get(), nullptr, Handle, this, nullptr);
  const auto options = static_cast<SoupServerListenOptions>(
      SOUP_SERVER_LISTEN_IPV4_ONLY | (certificate ? SOUP_SERVER_LISTEN_HTTPS : 0));
  // Port 0 lets the system choose a free port; the HTTPS flag is added only when there is a
  // certificate.
  if (!soup_server_listen_local(server_.get(), 0, options, error.out())) {
    ADD_FAILURE() << (error ? error.message() : "cannot listen on 127.0.0.1");
    return;
  }
  const GSListPtr<GUri, g_uri_unref> uris(soup_server_get_uris(server_.get()));
  // The first listening address carries the port the system chose.
  port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
}

LocalServer::~LocalServer() = default;

std::string LocalServer::Url(const std::string& path) const {
  return std::string(scheme_ == Scheme::kHttps ? "https" : "http") +
         "://127.0.0.1:" + std::to_string(port_) + path;
}

std::string LocalServer::Header(SoupServerMessage* message, const char* name) {
  const char* value =
      soup_message_headers_get_one(soup_server_message_get_request_headers(message), name);
  return value ? value : "";
}

void LocalServer::Handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                         gpointer data) {
  static_cast<LocalServer*>(data)->handler_(message, path);
}

}  // namespace orv::test
