#include "tablebases/probe.h"

int tb_probe_men = 0;
int tb_cache_bytes = 1048576;

// No tables are registered yet: no probe ever answers.
int ProbeTablebaseScore(SearchBlock*, int, Color, int*) { return 0; }
