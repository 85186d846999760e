/*
 * Turns the tables on, sizes their block cache and sets the probe limit in answer to two typed
 * commands. Both work through the shared tablebase_settings, which holds the malloc'd cache area;
 * the cache itself is handed a pointer and a size. Enabling scans the path, allocates an area
 * unless one is already there, and sets tb_ready last, after which the scan is not repeated. The
 * size command may come before or after that: it replaces the area, and a size chosen early is
 * kept when the tables are enabled.
 */
#include "tablebases/commands.h"

#include <cinttypes>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "notation/emit.h"
#include "notation/format.h"
#include "tablebases/cache.h"
#include "tablebases/probe.h"
#include "tablebases/registry.h"

namespace {

constexpr int kMostProbedMen = 5;
constexpr uint64_t kKilo = 1024, kMega = 1048576;
constexpr uint32_t kCacheFallbackClass = 2095;

// A decimal number at the start of the text (0 when there is none), as atoi reads it.
int LeadingInteger(const char* text) {
  // strtol saturates at the range of long, which may be 64 bits wide, so the result is clamped
  // again before the cast.
  const long value = std::strtol(text, nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int>(value);
}

// The size the argument asks for: its number times 1024 for a K and 1048576 for an M (both
// for both); false for a negative size or one that passes 64 bits.
bool ReadCacheSize(const char* text, uint64_t* bytes) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') p++;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  uint64_t n = 0;
  for (; *p >= '0' && *p <= '9'; p++) {
    const uint64_t digit = static_cast<uint64_t>(*p - '0');
    // Tests before multiplying, so that n * 10 + digit cannot wrap round to a small size.
    if (n > (UINT64_MAX - digit) / 10) return false;
    n = n * 10 + digit;
  }
  // A minus sign before zero is let through, since the size is still 0.
  if (negative && n) return false;
  const auto scale = [&](uint64_t factor) {
    if (n > UINT64_MAX / factor) return false;
    n *= factor;
    return true;
  };
  // The letter is looked for in the whole text, not just after the digits: "12 kb" gives 12 * 1024
  // = 12288.
  if ((std::strchr(text, 'K') || std::strchr(text, 'k')) && !scale(kKilo)) return false;
  if ((std::strchr(text, 'M') || std::strchr(text, 'm')) && !scale(kMega)) return false;
  // No single object can be larger than PTRDIFF_MAX bytes, so such a size is refused before malloc
  // sees it.
  if (n > PTRDIFF_MAX) return false;
  *bytes = n;
  return true;
}

// An area of the settings' size, nullptr for none; falls back to the default size.
uint8_t* AllocateCacheArea(uint64_t* bytes, bool* fell_back) {
  *fell_back = false;
  // Size 0 asks for no area and does not count as a failed allocation, so no fallback happens.
  if (*bytes == 0) return nullptr;
  if (auto* area = static_cast<uint8_t*>(std::malloc(*bytes))) return area;
  *fell_back = true;
  *bytes = kDefaultCacheBytes;
  return static_cast<uint8_t*>(std::malloc(*bytes));
}

void EnableTables(const char* tbpath) {
  TablebaseSettings& settings = tablebase_settings;
  EmitText(MessageGeneral, "EGTB access enabled\n");
  EmitText(MessageGeneral, "using tbpath=%s\n", tbpath);
  tb_probe_men = ScanTablebasePaths(tbpath);
  EmitText(MessageGeneral, "%d piece tablebase files found\n", tb_probe_men);
  if (settings.tb_unpack_bytes)
    EmitText(MessageGeneral, "%" PRIu64 "kb of RAM used for TB indices and decompression tables\n",
             (settings.tb_unpack_bytes + 1023) / 1024);
  // Leaves tb_ready at 0 when nothing was found, so the next "egtb" scans again.
  if (!tb_probe_men) return;
  // An area made by an earlier "cache" command is used as it is.
  if (!settings.tb_cache_area) {
    bool fell_back;
    settings.tb_cache_area = AllocateCacheArea(&settings.tb_cache_bytes, &fell_back);
    if (fell_back) EmitText(MessageGeneral, "ERROR  EGTB cache malloc failed\n");
  }
  SetTablebaseCache(settings.tb_cache_area, settings.tb_cache_bytes);
  settings.tb_ready = 1;
}

}  // namespace

void RunEgtbCommand(SearchBlock* root, Color side, int move_number, const char* tbpath, int word_count,
                    const char* const* words) {
  if (!tablebase_settings.tb_ready) {
    EnableTables(tbpath);
    return;
  }
  if (word_count == 1) {
    ShowTablebaseLine(root, side, move_number);
  } else if (word_count == 2) {
    const int n = LeadingInteger(words[1]);
    // Caps the limit at five men; smaller numbers, zero and negatives included, are stored
    // unchanged.
    tb_probe_men = n < kMostProbedMen ? n : kMostProbedMen;
  }
}

void RunCacheCommand(int word_count, const char* const* words) {
  TablebaseSettings& settings = tablebase_settings;
  const char* argument = word_count > 1 ? words[1] : "";
  uint64_t bytes = 0;
  // The size is checked before anything is touched, so a refused argument leaves the present cache
  // working.
  if (!ReadCacheSize(argument, &bytes)) {
    EmitText(MessageAlways, "ERROR:  cache size \"%s\" is negative or too large\n", argument);
    return;
  }
  // The cache must let go of the area before it is freed, or its slots would point into released
  // memory. Freeing before allocating also means the old and new areas need not fit in memory
  // together.
  SetTablebaseCache(nullptr, 0);
  std::free(settings.tb_cache_area);
  settings.tb_cache_area = nullptr;
  bool fell_back;
  settings.tb_cache_area = AllocateCacheArea(&bytes, &fell_back);
  if (fell_back) EmitText(kCacheFallbackClass, "ERROR:  unable to malloc specified cache size, using default\n");
  // Stores the size really used, which is the default after a fallback, so that the message and
  // the cache agree with the area.
  settings.tb_cache_bytes = bytes;
  EmitText(MessageGeneral, "EGTB cache memory = %s bytes.\n", FormatSize(settings.tb_cache_bytes, 1));
  SetTablebaseCache(settings.tb_cache_area, settings.tb_cache_bytes);
}
