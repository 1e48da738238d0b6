/*
 * Stores the attached device's pointer, not a copy, so it must outlive its use.
 */
#include "console/device.h"

namespace {
const ConsoleDevice* attached_device = nullptr;
}

void con_attach_device(const ConsoleDevice* device) { attached_device = device; }

const ConsoleDevice* con_device() { return attached_device; }
