#include "output/run.h"

OutputState output_state{};

void output_selected(RecordKind) {}
void pause_or_abort() {}
void paging_step() {}
