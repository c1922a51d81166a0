#include "shell/site_zoom.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "common/text.h"

namespace orv {

namespace {

constexpr char kSection[] = "Zoom";
constexpr int kLadder[] = {30, 50, 67, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300};

int Percent(double factor) { return static_cast<int>(std::lround(factor * 100)); }

}  // namespace

std::string SiteZoom::SiteOf(const std::string& address) {
  const size_t scheme_end = address.find("://");
  if (scheme_end == std::string::npos) return "";
  const std::string scheme = AsciiLower(address.substr(0, scheme_end));
  if (scheme != "http" && scheme != "https") return "";
  std::string host = address.substr(scheme_end + 3);
  host = host.substr(0, host.find_first_of("/?#"));
  if (const size_t at = host.rfind('@'); at != std::string::npos) host.erase(0, at + 1);
  // A port belongs to the same site.
  if (const size_t colon = host.rfind(':');
      colon != std::string::npos && host.find(']', colon) == std::string::npos) {
    host.erase(colon);
  }
  // A host must stay one key of the file: an address literal in brackets
  // or anything that would end or hide a key keeps no zoom.
  if (host.empty() || host.find_first_of("=;[]\r\n \t") != std::string::npos) return "";
  return AsciiLower(host);
}

double SiteZoom::Step(double current, int steps) {
  const int percent = Percent(current);
  const int* begin = std::begin(kLadder);
  const int last = static_cast<int>(std::size(kLadder)) - 1;
  // One step up is the first level above the current one, one step down the
  // first below it, so a level between two steps comes to the ladder.
  const int index =
      steps >= 0
          ? static_cast<int>(std::upper_bound(begin, std::end(kLadder), percent) - begin) + steps -
                1
          : static_cast<int>(std::lower_bound(begin, std::end(kLadder), percent) - begin) + steps;
  return kLadder[std::clamp(index, 0, last)] / 100.0;
}

SiteZoom SiteZoom::Read(const IniFile& file) {
  SiteZoom zoom;
  for (const std::string& site : file.Keys(kSection)) {
    const int percent = file.ReadInteger(kSection, site, 100);
    if (percent < kLadder[0] || percent > std::end(kLadder)[-1] || percent == 100) continue;
    if (SiteOf("http://" + site + "/") != site) continue;
    zoom.percent_[site] = percent;
  }
  return zoom;
}

void SiteZoom::Write(IniFile& file) const {
  for (const std::string& site : file.Keys(kSection)) {
    if (!percent_.contains(site)) file.DeleteKey(kSection, site);
  }
  for (const auto& [site, percent] : percent_) file.WriteInteger(kSection, site, percent);
}

double SiteZoom::ZoomOf(const std::string& site) const {
  const auto it = percent_.find(site);
  return it == percent_.end() ? 1.0 : it->second / 100.0;
}

void SiteZoom::Set(const std::string& site, double factor) {
  if (site.empty()) return;
  const int percent = std::clamp(Percent(factor), kLadder[0], std::end(kLadder)[-1]);
  if (percent == 100) {
    percent_.erase(site);
  } else {
    percent_[site] = percent;
  }
}

}  // namespace orv
