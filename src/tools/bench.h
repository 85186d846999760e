// The benchmark: fixed positions searched to fixed depths.
#pragma once

// "bench": searches the benchmark positions and reports nodes, speed and time.
void RunBenchmark();
