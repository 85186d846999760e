// Console facts the message code needs.
#pragma once

// 1 when standard output is a terminal (escape sequences then take effect), else 0.
int StandardOutputIsTerminal();
