// Byte streams: the dump file read as raw bytes, and text output streams to a
// file, a printer or serial device, or memory. A text stream turns every line
// feed into a carriage return and a line feed; every other byte, the form feed
// included, passes unchanged. Every stream opened is kept on a list so that
// stream_close_all can close whatever is still open at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Stream;

// Opens a named file for reading raw bytes; null when it cannot be opened.
// A terminal is no dump file (its bytes are the user's keys): it is refused
// like a folder.
Stream* stream_open_read(const char* name);
// A read stream over bytes in memory (copied).
Stream* stream_open_memory_read(const std::uint8_t* bytes, std::size_t count);
// Reads up to `count` items of `size` bytes; returns the number of whole
// items read. The bytes of a partly read item are stored too. A read given
// up in the waiter counts as the end of the stream, now and after.
std::size_t stream_read(Stream* stream, void* buffer, std::size_t size, std::size_t count);
// Reads the rest of the stream, to its end, in large blocks.
std::vector<std::uint8_t> stream_read_all(Stream* stream);
// Reads up to `count` bytes, as many as the stream has ready: waits only
// while it has none, so that a pipe's bytes are taken as they come. 0 at the
// end of the stream, and after a read given up.
std::size_t stream_read_some(Stream* stream, void* buffer, std::size_t count);
// Whether a read of the stream was given up in the waiter (the user stopped
// it), rather than the stream having ended.
bool stream_given_up(const Stream* stream);
// The size of the regular file that a read stream reads; false for a pipe,
// a device and memory.
bool stream_regular_size(const Stream* stream, std::uint64_t* size);

// What a read or write that cannot go on for now (a named pipe that nobody
// feeds or drains, a serial line held up) asks of the program: wait until
// the stream can go on, or give it up. A write given up is a failed write.
enum class StreamWait : std::uint8_t {
    retry,    // the stream can go on (or has ended, or failed): try again
    give_up,  // treat a read as at the end of the stream, a write as failed
};
// Called with the stream's descriptor, the poll events awaited (POLLIN or
// POLLOUT) and what the stream is, in words ("the print device COM1"). The
// waiter is not called again while it runs (an end of the program in the
// middle of a wait closes the streams without waiting for them); without a
// waiter a stream waits in the kernel as long as it must.
using StreamWaiter = StreamWait (*)(int fd, short events, const char* what);
void stream_set_waiter(StreamWaiter waiter);
// What the stream is, for the waiter: "the print file sheets.txt".
void stream_set_description(Stream* stream, const std::string& what);

// Result of opening an output stream.
enum class OpenError : std::uint8_t {
    none,               // opened
    failed,             // does not exist, is not allowed, or could not be opened
    is_input_file,      // names the file given as `protect` (same device and inode)
    is_terminal,        // names the terminal of this process, by whatever path
    is_own_descriptor,  // names a file the program holds open for itself (its
                        // wake pipe: /dev/fd/4, /proc/self/fd/3)
    not_device,         // a device path that names a regular file
};

// What opening a file for writing does to a file that is there already.
enum class ExistingFile : std::uint8_t {
    cut,     // cut to zero length
    append,  // kept; the output goes after what it holds
};

// Opens a named file for writing text: created, or cut to zero length (or
// appended to, with ExistingFile::append). Never opens (nor cuts) the file
// that `protect` is reading, whatever path names it, and never the terminal
// of the process's standard streams (/dev/tty, /dev/stdout, its own /dev/pts
// name, ...): bytes of patch names written there would act as controls; nor
// a file the program holds open for itself (IsOwnDescriptor). These are
// checked before the open, so that a file that cannot be opened for writing
// is still told as what it is. On Failed, errno says why.
Stream* stream_open_text_file(const char* name, const Stream* protect, OpenError* error,
                              ExistingFile existing = ExistingFile::cut);
// Opens an existing device (such as /dev/lp0 or /dev/ttyS0) for appending
// text. Never creates a file and never waits for a carrier. A terminal device
// has its own output processing turned off while open, and its settings put
// back on close. A device is a character device or a named pipe: a regular
// file is refused (NotDevice), a disk is Failed with ENODEV, and so are the
// file `protect` is reading, the program's own terminal and its own
// descriptors refused, by whatever path named. On Failed, errno says why.
Stream* stream_open_device(const char* path, const Stream* protect, OpenError* error);
// Whether the file open at `fd`, an opening of a name that a user gave as
// an output, is a file the program holds open for itself at another of its
// descriptors (those it opened, close-on-exec: never one its parent handed
// down, such as a shell's 3>file).
bool stream_is_own_descriptor(int fd);
// Sets the line speed of a device opened with stream_open_device, given as a
// termios speed code (B9600, ...). True when set, and for a device that is
// not a terminal, which has no line speed; false when the terminal refused.
// The settings are put back on close.
bool stream_set_line_speed(Stream* stream, unsigned speed_code);
// A text stream that collects its output in memory (for tests, tools and a
// run sent to a print queue).
Stream* stream_open_memory_write();
// A text stream over an open file descriptor that the caller owns (not closed).
Stream* stream_open_descriptor(int fd);
// Whether the stream writes to a terminal.
bool stream_is_terminal(const Stream* stream);
// Makes a stream binary: bytes pass unchanged (no line feed translation).
void stream_set_binary(Stream* stream);

// Writes bytes through the stream's translation.
void stream_write(Stream* stream, const char* bytes, std::size_t count);
void stream_write(Stream* stream, const std::string& text);
// The error number of the stream's first failed write (EPIPE, ENOSPC, ...),
// or 0 while every write has succeeded; ECANCELED for a write given up.
int stream_error(const Stream* stream);
// The bytes a memory stream has collected so far (after translation).
const std::string& stream_memory_contents(const Stream* stream);

// Closes the stream and takes it off the list. Returns 0 when every write and
// the close itself succeeded, else -1 with errno saying why (full disk,
// device gone, ...).
int stream_close(Stream* stream);
// Closes every stream still open, without waiting: output that a stream
// cannot take at once is dropped.
void stream_close_all();
// Puts back the saved settings of every terminal device still open, at once
// (TCSANOW, which does not wait for output held up on the line). Safe in a
// signal handler: the forced end calls it.
void stream_restore_devices();
// Number of streams open (for tests).
int stream_open_count();

// Which file a name or a stream leads to: its kind, device and inode.
struct FileId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint32_t kind = 0;  // a regular file or a named pipe
    friend bool operator==(const FileId&, const FileId&) = default;
};
// The same-file rule that guards every writer: a name or a stream is the
// file of another when both lead (through links) to one regular file or one
// named pipe. Every opening of a device (/dev/null, a terminal, a printer)
// is a device of its own, and has no FileId.
bool stream_file_id(const char* name, FileId* identity);
// The file behind an open stream; false for a memory stream and a device.
bool stream_identity(const Stream* stream, FileId* identity);
// Which of `files` the stream's file is; -1 when none.
int stream_which_file(const Stream* stream, const std::vector<FileId>& files);
// Whether `name` leads (through links) to a regular file that exists, and
// which one.
bool stream_regular_file(const char* name, FileId* identity);

// Opens a named file for a command's output, a text stream: created when
// it is not there, a named pipe waited on for its reader, as a shell's
// redirection does; but cut to zero length only once it is known to be
// neither one of `inputs` (IsInputFile, with *input its index, else -1) nor
// a file the program holds open for itself (IsOwnDescriptor), whatever path
// names it. On Failed, errno says why.
Stream* stream_open_output(const char* name, const std::vector<FileId>& inputs, OpenError* error,
                           int* input);

// Opens `name` to be replaced as a whole, writing raw bytes. A regular file,
// or a name where nothing is yet, is written as a new file beside it, which
// stream_close renames over it once every byte is written and on the disk,
// so that a failure leaves the old file as it was: an existing file keeps its
// mode and its place (a link to it stays a link), a new one gets the mode
// that the umask leaves. An existing device or named pipe is written
// straight into. A terminal is refused with ENOTTY. Null with errno set when
// it cannot be opened.
Stream* stream_open_replacing(const char* name);
