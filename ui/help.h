// F1: a window over the current screen listing every key it answers; any
// key closes it and the screen is put back.
#pragma once

enum class HelpTopic : unsigned char {
    file_prompt,
    bank_grid,
    dialog,
    sheet_pause,
    name_list,
    receive
};

void show_help(HelpTopic topic);
