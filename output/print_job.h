// A printed run sent to a print queue. The run's stream collects in memory
// exactly the bytes that a print file would get; at the end of the run they
// go to the queue as one plain-text job, so that the print system's text
// filter lays out the pages and each form feed starts a new one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct PrintAnswer;
struct Stream;

// Opens the stream of a run to the queue named ("" for the print system's
// default destination). Null when the queue cannot take a job, with
// `problem` set to the message that says so.
Stream* print_job_open(const char* queue, std::string& problem);
// Whether the stream collects a run for a queue.
bool print_job_collects(const Stream* stream);
// Sends what the stream collected as one job with the title given, and
// closes the stream. True when the job was accepted; `message` names the
// queue and the job's number, or the queue and why it was not accepted.
bool print_job_send(Stream* stream, const std::string& title, std::string& message);

// The title of a job: the dump file's name without its folder, then the
// patch's name for one sheet, or how many singles and multis, as in
// "demo_brass.syx: Demo Brass" and "bank_singles.syx: 3 singles".
std::string print_job_title(std::string_view file, int singles, int multis,
                            std::string_view only_name);
// The message for a queue that could not take a job, or for an accepted one
// ("Sent to PDF as job 3"), whole: the message bar cuts what does not fit.
// For the bar (`for_bar`) a long queue name is shortened, so that the
// reason after it still shows.
std::string print_job_message(const PrintAnswer& answer, bool for_bar);
