/*
 * Asks isatty about standard output and narrows the answer to 1 or 0.
 */
#include "platform/terminal.h"

#include <unistd.h>

int StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) ? 1 : 0; }
