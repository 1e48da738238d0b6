// The commands of vellumtone-sheets that talk to the instrument:
//
//   --ports                      the raw MIDI devices and their cards' names
//   --receive -o FILE            what the K1 holds, into FILE
//   --send FILE                  FILE's patches into the K1, after a backup
//   --diff FILE --port P         FILE against what the K1 holds
#pragma once

#include "batch/options.h"

// Runs the command the options ask for; returns the exit status.
int run_midi_command(const BatchOptions& options);
