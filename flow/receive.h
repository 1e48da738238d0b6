// F2 at the file prompt: "Receive from the instrument". A window asks for
// the port (the devices file's, else the first found), the channel (auto
// by default) and the memory; a second window shows the progress, and Esc
// there cancels, leaving no file. The dump is saved in the current folder as
// k1-YYYY-MM-DD-HHMMSS.syx, after the overwrite question where that file
// exists.
#pragma once

#include <string>

// Runs the receive; the name of the file saved, or empty when nothing was
// (cancelled, failed: the reason shown).
std::string receive_from_instrument();
