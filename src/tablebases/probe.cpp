#include "tablebases/probe.h"

int tb_probe_men = 0;

// No tables are registered yet: no probe ever answers.
int ProbeTablebaseScore(SearchBlock*, int, Color, int*) { return 0; }
