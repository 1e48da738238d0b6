#!/usr/bin/env bash
# The file prompt in tmux: the keys of a shell's line, Tab completion and
# its list, a UTF-8 name; the program started with a file, with --help and
# with an unknown option.
# Arguments: the program's path and the build folder.
set -u
pane_title=files-title
source "$(dirname "$0")/lib.bash"
examples=$(realpath "$(dirname "$0")/../../examples")

mkdir "$work/dumps"
cp "$examples/bank_singles.syx" "$examples/bank_multis.syx" "$work/dumps/"
cp "$examples/demo_brass.syx" "$work/Bläser.syx"

prompt_shows() { row 11 | grep -qF -- "Enter name of input file: $1"; }
wait_prompt() { wait_until "the prompt to hold [$1]" prompt_shows "$1"; }

start_shell

# --help answers on standard output and leaves the screen alone.
type_line "$(printf '%q' "$program") --help > help.txt; echo HELP-\$?"
wait_for "HELP-0"
grep -qF 'Usage: vellumtone [FILE]...' "$work/help.txt" || fail "no usage in --help"

# An unknown option is told on standard error, here the terminal. One that
# came from a file's name (vellumtone *) may hold control bytes: they show
# as the PC's glyphs and do not act on the terminal.
type_line "clear; $(printf '%q' "$program") \$'--x\\e]2;OWNED\\a'; echo USAGE-\$?"
wait_for "USAGE-2"
shows "vellumtone: unknown option '--x←]2;OWNED•'" || fail "the option is not shown with glyphs"
[ "$(show '#{pane_title}')" = files-title ] || fail "the title became $(show '#{pane_title}')"

launch
to_prompt
row 25 | grep -qF 'Enter open  Tab complete  F2 receive  Esc clear' || fail "no keys on the bottom row"

# Tab: a folder, then what two files share; a second Tab lists them.
type_text "du"
keys Tab
wait_prompt "dumps/ "
type_text "b"
keys Tab
wait_prompt "dumps/bank_ "
keys Tab
wait_for "bank_multis.syx"
wait_for "bank_singles.syx"
row 25 | grep -qF 'Arrows move  Enter take  Esc close' || fail "no keys of the list"
keys Escape
wait_until "the list to close" sh -c "! tmux -L '$socket' capture-pane -p -t '$pane' | grep -qF bank_multis"
wait_prompt "dumps/bank_ "

# The line's keys: Ctrl-W a folder, Ctrl-U to the start, Ctrl-A and Ctrl-E,
# Left and Delete, Esc the whole line.
keys C-w
wait_prompt "dumps/ "
type_text "xx"
keys C-a Right Right Right Right Right C-u
wait_prompt "/xx "
keys C-e BSpace BSpace C-a Delete
wait_prompt " "
type_text "dumps/bank_multis.sx"
keys Left y
wait_prompt "dumps/bank_multis.syx "
keys Escape
wait_prompt " "

# A UTF-8 name, shown with the PC's glyph, opens its file.
type_text "Bläser.syx"
wait_prompt "Bläser.syx "
keys Enter
wait_for "Output:    Screen"
row 1 | grep -qF " Bläser.syx  record 1 of 1 " || fail "no file and record on the top row"
keys Enter
wait_for "Demo Brass"
row 25 | grep -qF "Sheet 1 of 1" || fail "no sheet count on the bottom row"
keys x
check_modes_back

# A file named on the command line: no banner, its dialog at once.
type_line "clear; $(printf '%q' "$program") dumps/bank_multis.syx"
wait_for "Split Bass"
row 1 | grep -qF " dumps/bank_multis.syx  record 1 of 1 " || fail "the top row: $(row 1)"
row 25 | grep -qF "Space mark  F10/* all  Enter print  Esc quit" || fail "the grid's keys"
keys Escape
wait_for "Patch printing aborted"
keys x
wait_show '#{alternate_on}' 0
echo "prompt and files: all passed"
