// The engine as the windows see it: where their browsers come from, and
// what the engine says about itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/browser_backend.h"

namespace orv {

class EngineService {
 public:
  virtual ~EngineService() = default;
  // A backend for a new browser. Throws when the engine cannot make one.
  virtual std::unique_ptr<BrowserBackend> NewBackend() = 0;
  // The engine's version, e.g. "2.50.6".
  virtual std::string Version() const = 0;
  // Empties the engine's memory and disk caches of web content, waiting in
  // the waiting loop until it is done, and empties them once more a moment
  // later, without waiting, for copies the engine was still writing to disk;
  // cookies, history and everything the program keeps itself stay.
  virtual void ClearCache() = 0;
  // Removes what sites stored in the engine in the last `span_us`
  // microseconds (0: all of it), of the kinds asked for: cookies and every
  // other kind of site storage, and the memory and disk caches. The engine
  // records no time for a cookie, so every cookie goes whatever the span. Waits in
  // the waiting loop until the engine has done it; a cache clear is
  // repeated once a moment later as ClearCache's is. Answers false when the
  // engine did not finish in time. Nothing the program keeps itself is
  // touched.
  struct SiteData {
    bool cookies = false;
    bool cache = false;
  };
  virtual bool ClearSiteData(SiteData kinds, int64_t span_us) = 0;
  // Where every download of every browser is reported from now on; null
  // refuses every file offered.
  virtual void SetDownloadEvents(DownloadEvents* events) = 0;
};

}  // namespace orv
