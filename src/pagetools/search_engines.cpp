/*
 * Turns an engine number from 1 to kEngineCount into its display name and into a search address:
 * the engine's prefix followed by the escaped query text. Numbers outside that range give an empty
 * string.
 */
#include "pagetools/search_engines.h"

namespace orv {

namespace {

struct Engine {
  const char* name;
  const char* prefix;
};

constexpr Engine kEngines[kEngineCount] = {
    // Over https: a search for a typed address or a selection must not
    // travel in clear.
    {"Google", "https://www.google.com/search?ie=ISO-8859-1&hl=us&q="},
    {"Bing", "https://www.bing.com/search?ie=ISO-8859-1&hl=us&q="},
    {"Yahoo", "https://search.yahoo.com/bin/search?p="},
    {"Wikipedia", "https://en.wikipedia.org/wiki/"},
};

// Only '&', '#', '+' and '%' are escaped, because in a query these would end the value, start a
// fragment, read as a space or start an escape. All other characters pass unchanged, so "a+b&c"
// becomes "a%2Bb%26c".
std::string EncodeQueryText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "%26";
        break;
      case '#':
        out += "%23";
        break;
      case '+':
        out += "%2B";
        break;
      case '%':
        out += "%25";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

// Engine numbers start at 1 and map to kEngines[engine - 1].
std::string EngineName(int engine) {
  return engine >= 1 && engine <= kEngineCount ? kEngines[engine - 1].name : "";
}

std::string BuildSearchAddress(int engine, std::string_view text) {
  if (engine < 1 || engine > kEngineCount) return {};
  return kEngines[engine - 1].prefix + EncodeQueryText(text);
}

std::string BuildTranslateAddress(std::string_view address) {
  // The address is appended as given, with no escaping.
  return "http://translate.google.com/translate?u=" + std::string(address);
}

}  // namespace orv
