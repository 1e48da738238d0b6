#include "output/dialog.h"

const char* device_path(int) {
    return nullptr;
}
std::int16_t choose_output() {
    return output_cancelled;
}
