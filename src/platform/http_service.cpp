/*
 * Passes each HttpService call to one HttpClient owned for the service's whole life. Fetch adds
 * the program's own agent name, and the one-argument Probe supplies kProbeTimeoutMs.
 */
#include "platform/http_service.h"

#include "platform/http_client.h"

namespace orv {

namespace {

// What the program calls itself when it fetches something of its own.
constexpr char kFetchAgent[] = "orvindel";

}  // namespace

SoupHttpService::SoupHttpService() : client_(std::make_unique<HttpClient>()) {}

// Defined here, where HttpClient is a complete type, because the header only declares it and
// unique_ptr needs the full type to delete it.
SoupHttpService::~SoupHttpService() = default;

bool SoupHttpService::Probe(const std::string& text, int timeout_ms) {
  return client_->Probe(text, timeout_ms);
}

bool SoupHttpService::Probe(const std::string& text) { return Probe(text, kProbeTimeoutMs); }

void SoupHttpService::Fetch(const std::string& url, const FetchLimits& limits,
                            std::function<void(std::optional<std::string> body)> done) {
  client_->Fetch(url, kFetchAgent, limits, std::move(done));
}

bool SoupHttpService::DownloadToFile(const std::string& url, const std::string& destination,
                                     const DownloadOptions& options) {
  return client_->Download(url, destination, options);
}

}  // namespace orv
