#include "book/book.h"

int book_search_active = 0;
int tournament_mode = 0;
