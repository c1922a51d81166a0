// The WebKitGTK engine behind TWebBrowser.
#pragma once

#include <functional>
#include <string>

#include "engine/browser_backend.h"
#include "engine/engine_service.h"

namespace orv {

// Prepares the one web context every view shares, before the first view
// exists: web content runs in WebKit's sandbox, cookies persist in
// `cookie_folder`. An `ephemeral` context, a private window's, keeps
// cookies, cache and site data in memory only, and its compiled content
// rules in `cookie_folder`. Safe to call more than once; only the first
// call counts.
void ConfigureWebEngine(const std::string& cookie_folder, bool ephemeral = false);

// Whether web content runs in WebKit's sandbox.
bool WebEngineSandboxed();

// The program's engine: WebKitGTK views over the shared web context.
class WebKitEngine final : public EngineService {
 public:
  std::unique_ptr<BrowserBackend> NewBackend() override;
  // The version of the WebKitGTK library the program runs with.
  std::string Version() const override;
  void ClearCache() override;
  bool ClearSiteData(SiteData kinds, int64_t span_us) override;
  // Downloads are the shared web context's: the last call counts for every
  // view.
  void SetDownloadEvents(DownloadEvents* events) override;
};

}  // namespace orv
