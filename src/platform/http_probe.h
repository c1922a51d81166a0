// The address bar's reachability probe: is the typed text an address that
// answers over HTTP? SoupHttpService::Probe sends it.
#pragma once

#include <string>

namespace orv {

// How long a probe may take before it counts as unreachable. Ten seconds is
// long enough for a slow DNS lookup, a proxy and a distant server to answer,
// and short enough that a user who typed into the address bar is not left
// waiting on a dead host. The window keeps answering meanwhile, so the wait
// costs nothing but the answer's delay.
inline constexpr int kProbeTimeoutMs = 10000;

// The address a probe asks for: text that starts with "http://" or
// "https://" (in any case) keeps its scheme, and any other text gets
// "http://" in front of it.
std::string ProbeUrl(const std::string& text);

}  // namespace orv
