// The agent string of the program's own downloads; see
// SoupHttpService::DownloadToFile for the download itself.
#pragma once

#include <string>

namespace orv {

// The agent string downloads send: the running executable's file name.
std::string DownloadUserAgent();

}  // namespace orv
