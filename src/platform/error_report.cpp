#include "platform/error_report.h"

#include <glib.h>

#include <cstdio>
#include <set>

#include "platform/files.h"

namespace orv {

namespace {
ErrorReporter& Reporter() {
  static ErrorReporter reporter;
  return reporter;
}

// Whether no failure to save `path` was reported yet in this run; notes it.
bool FirstSaveFailure(const std::string& path) {
  static std::set<std::string> told;
  return told.insert(path).second;
}
}  // namespace

void SetErrorReporter(ErrorReporter reporter) { Reporter() = std::move(reporter); }

std::string CurrentExceptionText() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (const GError* e) {
    return e ? e->message : "Unknown error";
  } catch (...) {
    return "Unknown error";
  }
}

void ReportCurrentException() noexcept {
  std::string text;
  try {
    try {
      throw;
    } catch (const SaveError& e) {
      FirstSaveFailure(e.path);
    } catch (...) {
    }
    text = CurrentExceptionText();
  } catch (...) {
    text = "Unknown error";
  }
  ReportErrorText(text);
}

void ReportErrorText(const std::string& text) noexcept {
  try {
    if (Reporter()) {
      Reporter()(text);
      return;
    }
  } catch (...) {
  }
  std::fprintf(stderr, "orvindel: %s\n", text.c_str());
}

void LogSwallowedException() noexcept {
  try {
    try {
      throw;
    } catch (const SaveError& e) {
      // A folder where nothing can be written at all is told about as a
      // whole (the data folder's notice); its files are not told one by one.
      const std::string folder = e.path.substr(0, e.path.find_last_of('/') + 1);
      const bool folder_broken = !folder.empty() && !FolderWriteProblem(folder).empty();
      if (FirstSaveFailure(e.path) && !folder_broken) ReportErrorText(e.what());
      return;
    } catch (...) {
    }
    g_debug("a guarded step failed and was passed over: %s", CurrentExceptionText().c_str());
  } catch (...) {
  }
}

}  // namespace orv
