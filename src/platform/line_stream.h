// A read stream over a supplier of text lines, so that code reading a file can read the
// engine's own input lines instead, without a second reader on the input descriptor.
#pragma once
#include <cstdio>

// Puts the next line (without its newline) into buffer; 1, or anything else at the end.
using LineSupplier = int (*)(char* buffer, int room);

// A stream that yields each supplied line followed by a newline and ends where the supplier
// ends; fclose releases it. nullptr when it cannot be made.
FILE* OpenLineStream(LineSupplier supplier);
