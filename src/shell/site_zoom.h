// The zoom of each site, kept across runs in Zoom.cfg in the Orvindel
// folder: section [Zoom], one key a host, its value the zoom in percent.
#pragma once

#include <map>
#include <string>

#include "common/ini_file.h"

namespace orv {

inline constexpr char kZoomFile[] = "Zoom.cfg";

class SiteZoom {
 public:
  // The site of `address`: its host in lower case; empty for an address
  // without one (about:, file:, a bare word), whose zoom is never kept.
  static std::string SiteOf(const std::string& address);
  // The level `steps` steps away from `current` on the zoom ladder (30 % to
  // 300 %), staying at its ends.
  static double Step(double current, int steps);

  // Values that are not a percentage between the ladder's ends are left out.
  static SiteZoom Read(const IniFile& file);
  // Writes every kept site into `file`, removing sites forgotten since.
  void Write(IniFile& file) const;

  // 1.0 for a site without a kept zoom.
  double ZoomOf(const std::string& site) const;
  // Keeps `factor` for `site`; 1.0 forgets it. A site without a name keeps
  // nothing.
  void Set(const std::string& site, double factor);

 private:
  std::map<std::string, int> percent_;
};

}  // namespace orv
