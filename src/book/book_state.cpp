#include "book/book.h"

int book_search_active = 0;
int tournament_mode = 0;

float frequency_weight = 1.0f;
float evaluation_weight = 0.1f;
float learning_weight = 1.0f;

void CloseMainAndStartBook() {}
