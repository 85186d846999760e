// "info": version, table sizes, time control and book weights.
#pragma once

void ShowEngineInfo();
