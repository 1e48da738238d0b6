#include "output/sheets.h"

void show_single_sheet(std::int16_t) {}
void print_single_sheet(std::int16_t) {}
void show_multi_sheet(std::int16_t) {}
void print_multi_sheet(std::int16_t) {}
