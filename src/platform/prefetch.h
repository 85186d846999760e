// A hint to the processor: the cache line of an address will be read soon.
#pragma once

inline void PrefetchForRead(const void* address) {
#if defined(__GNUC__)
  __builtin_prefetch(address, 0, 3);
#else
  (void)address;
#endif
}
