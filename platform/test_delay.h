// The program's own waits of a second or so (how long a stuck read or write
// goes before the bar says so, how long an end asked for by a signal may
// take before it is forced) are right for a user and slow for the test
// suite, which would sit through each of them. A test shortens one with an
// environment variable (VELLUMTONE_TEST_WAITING_NOTICE_MS,
// VELLUMTONE_TEST_END_DEADLINE_MS, VELLUMTONE_TEST_ANSWER_PATIENCE_MS for
// how long the end waits on a terminal's answer still awaited,
// VELLUMTONE_TEST_READ_NOTICE_MS for how long a read goes before its bar
// comes up, VELLUMTONE_TEST_ESCAPE_DELAY_MS for how long a lone Esc waits
// for the rest of a sequence, and the MIDI conversation's waits
// and pace named in midi/k1_exchange.h): these are for the tests alone, no options of the program,
// and in neither its help nor its manual. The program reads them once, at start or as a
// conversation begins.
#pragma once

// The delay in milliseconds: the value of the environment variable
// `variable` where it is a plain decimal number from 1 up to `default_ms`
// (a test may shorten a delay, never lengthen it), else `default_ms`, as
// when the variable is not set.
int test_delay_ms(const char* variable, int default_ms);
