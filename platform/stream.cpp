// Byte streams over file descriptors or memory.
//
// A stream is either a reader (the dump file, or bytes in memory) or a writer
// (a print file, a device, a descriptor the caller owns, or memory). Writers
// are text streams unless made binary: the one place where a line feed becomes
// a carriage return and a line feed is append_output below. Output to a
// descriptor is buffered and written out when the buffer fills and on close;
// the first failed write makes the stream's error sticky, drops what is still
// buffered and makes stream_close report -1.
//
// The descriptors of named pipes and terminals that the program opens do not
// block: a read or write that cannot go on hands the wait to the program's
// waiter, which keeps the keyboard working meanwhile.
#include "platform/stream.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

enum class StreamKind : std::uint8_t {
    file_read,     // a descriptor read as raw bytes
    memory_read,   // bytes in memory, read as raw bytes
    file_write,    // a descriptor written through the output buffer
    memory_write,  // output collected in memory
};

constexpr std::size_t flush_threshold = 4096;

}  // namespace

struct Stream {
    StreamKind kind = StreamKind::file_read;
    int fd = -1;
    bool owns_fd = false;                // closed by stream_close
    bool text = true;                    // line feeds leave as CR LF
    bool error = false;                  // a write failed; sticky until the close
    int error_number = 0;                // why the first write failed
    bool ended = false;                  // a read was given up: the stream reads as ended
    std::uint64_t read_since_asked = 0;  // bytes read since the waiter was last asked
    bool restore_termios = false;
    termios saved_termios{};
    std::string what;  // what the stream is, for the waiter
    // A file being replaced: the new file beside it, renamed over `target`
    // by the close with `mode`.
    std::string temporary;
    std::string target;
    mode_t mode = 0;
    std::string bytes;  // output waiting to be written, or the memory contents
    std::size_t read_at = 0;
    Stream* previous = nullptr;  // the list of open streams
    Stream* next = nullptr;
};

namespace {

Stream* open_streams = nullptr;

StreamWaiter waiter = nullptr;
bool in_waiter = false;
bool closing_all = false;

// The saved settings of the terminal devices open now, where the forced end
// can find them from a signal handler.
struct SavedDevice {
    volatile sig_atomic_t in_use;
    int fd;
    termios settings;
};
SavedDevice saved_devices[8];

void remember_device(int fd, const termios& settings) {
    for (SavedDevice& device : saved_devices) {
        if (device.in_use) continue;
        device.fd = fd;
        device.settings = settings;
        device.in_use = 1;
        return;
    }
}

void forget_device(int fd) {
    for (SavedDevice& device : saved_devices)
        if (device.in_use && device.fd == fd) device.in_use = 0;
}

// Waits until the stream's descriptor can go on. False when the wait was
// given up, or is not to be waited for (the waiter is busy already, or every
// stream is being closed).
bool wait_for(Stream* stream, short events) {
    if (waiter == nullptr) {
        pollfd watched{stream->fd, events, 0};
        while (::poll(&watched, 1, -1) < 0)
            if (errno != EINTR) return false;
        return true;
    }
    if (in_waiter || closing_all) return false;
    in_waiter = true;
    const StreamWait result = waiter(stream->fd, events, stream->what.c_str());
    in_waiter = false;
    return result == StreamWait::retry;
}

// How many bytes a read stream gives between two questions to the waiter.
constexpr std::uint64_t long_read_bytes = 1 << 20;

// A file that never makes its reads wait yet goes on and on (/dev/zero, a
// huge file) would keep the program from its keys: every so often the
// waiter is asked all the same, and sees at once that the stream can go on,
// or that it is given up. False when it was given up.
bool still_wanted(Stream* stream, std::size_t read) {
    stream->read_since_asked += read;
    if (waiter == nullptr || stream->read_since_asked < long_read_bytes) return true;
    stream->read_since_asked = 0;
    if (wait_for(stream, POLLIN)) return true;
    stream->ended = true;
    return false;
}

// A stream whose reads or writes may wait on something outside (a named
// pipe, a terminal line) does not block: its waits go to wait_for. Other
// devices keep blocking, since a driver that cannot say when it will take
// more would make the wait a spin.
void stop_blocking_where_waits_are_seen(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return;
    if (!S_ISFIFO(st.st_mode) && !S_ISSOCK(st.st_mode) && ::isatty(fd) != 1) return;
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0) ::fcntl(fd, F_SETFL, status | O_NONBLOCK);
}

// The device number of the terminal behind a descriptor, /dev/tty and
// /dev/console resolved to the terminal they stand for; 0 when it is none.
dev_t terminal_device_of(int fd) {
    if (::isatty(fd) != 1) return 0;
    unsigned int device = 0;
    if (::ioctl(fd, TIOCGDEV, &device) == 0) return static_cast<dev_t>(device);
    struct stat st;
    return ::fstat(fd, &st) == 0 ? st.st_rdev : 0;
}

// Whether the terminal device numbered `device` is the one of the process's
// standard streams.
bool is_own_terminal(dev_t device) {
    if (device == 0) return false;
    if (device == makedev(5, 0)) return true;  // /dev/tty: always the own one
    for (int fd = 0; fd <= 2; ++fd)
        if (terminal_device_of(fd) == device) return true;
    return false;
}

// The same-file rule: a file is one under several names only as a regular
// file or a named pipe; every opening of a character device such as
// /dev/null is a device of its own.
bool file_id_of(const struct stat& st, FileId* identity) {
    if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) return false;
    if (identity != nullptr)
        *identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                     static_cast<std::uint32_t>(st.st_mode & S_IFMT)};
    return true;
}

// Which of `files` the file `st` describes is; -1 when none.
int index_of(const struct stat& st, const std::vector<FileId>& files) {
    FileId id;
    if (!file_id_of(st, &id)) return -1;
    for (std::size_t i = 0; i < files.size(); ++i)
        if (files[i] == id) return static_cast<int>(i);
    return -1;
}

bool same_file(const struct stat& a, const struct stat& b) {
    FileId first;
    FileId second;
    return file_id_of(a, &first) && file_id_of(b, &second) && first == second;
}

bool is_protected(const struct stat& st, const Stream* protect) {
    struct stat input;
    return protect != nullptr && protect->fd >= 0 && ::fstat(protect->fd, &input) == 0 &&
           same_file(st, input);
}

// Whether the file `st` describes is open at a descriptor that the program
// holds for itself (its signal wake pipe, the dump file, the terminal it
// opened), other than `except`, the opening being checked. Those are the
// descriptors marked close-on-exec: every one the program opens is, and none
// that a parent handed down (a shell's 3>file, standard output sent to a
// file) is, so a user may still name those.
bool is_own_descriptor(const struct stat& st, int except) {
    auto held_here = [&](int fd) {
        struct stat open_file;
        const int flags = fd == except ? -1 : ::fcntl(fd, F_GETFD);
        return flags >= 0 && (flags & FD_CLOEXEC) != 0 && ::fstat(fd, &open_file) == 0 &&
               same_file(st, open_file);
    };
    if (DIR* folder = ::opendir("/proc/self/fd"); folder != nullptr) {
        const int own = ::dirfd(folder);
        bool found = false;
        while (const dirent* entry = ::readdir(folder)) {
            char* end = nullptr;
            const long fd = std::strtol(entry->d_name, &end, 10);
            if (end != entry->d_name && *end == 0 && fd != own && held_here(static_cast<int>(fd))) {
                found = true;
                break;
            }
        }
        ::closedir(folder);
        return found;
    }
    // Without /proc: the descriptors a program of this size holds.
    for (int fd = 0; fd < 256; ++fd)
        if (held_here(fd)) return true;
    return false;
}

// The same-file rule that guards every writer: the dump file being read
// (`protect`), the program's own terminal and the program's own descriptors
// are never written to, by whatever path they are named. `opened` is the
// descriptor that the name was opened as, or -1 when asked before the open.
OpenError refused_target(const struct stat& st, int opened, const Stream* protect) {
    if (is_protected(st, protect)) return OpenError::is_input_file;
    const dev_t terminal = opened >= 0           ? terminal_device_of(opened)
                           : S_ISCHR(st.st_mode) ? st.st_rdev
                                                 : 0;
    if (is_own_terminal(terminal)) return OpenError::is_terminal;
    if (is_own_descriptor(st, opened)) return OpenError::is_own_descriptor;
    return OpenError::none;
}

// Closes a descriptor that will not be used, keeping errno for the message
// that tells why.
void close_keeping_errno(int fd) {
    const int why = errno;
    ::close(fd);
    errno = why;
}

Stream* add_stream(StreamKind kind, int fd, bool owns_fd) {
    Stream* stream = new (std::nothrow) Stream;
    if (stream == nullptr) {
        if (owns_fd) ::close(fd);
        return nullptr;
    }
    stream->kind = kind;
    stream->fd = fd;
    stream->owns_fd = owns_fd;
    stream->next = open_streams;
    if (open_streams != nullptr) open_streams->previous = stream;
    open_streams = stream;
    return stream;
}

void remove_stream(Stream* stream) {
    if (stream->previous != nullptr)
        stream->previous->next = stream->next;
    else
        open_streams = stream->next;
    if (stream->next != nullptr) stream->next->previous = stream->previous;
    delete stream;
}

bool is_writer(const Stream* stream) {
    return stream->kind == StreamKind::file_write || stream->kind == StreamKind::memory_write;
}

// Opens with O_NONBLOCK so that neither a FIFO without a peer nor a serial
// line without a carrier can hold the open; the descriptor blocks again
// afterwards unless its waits are to be seen (see above).
int open_without_waiting(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path, flags | O_NONBLOCK | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) < 0) {
        ::close(fd);
        return -1;
    }
    stop_blocking_where_waits_are_seen(fd);
    return fd;
}

// Writes the whole buffer to the stream's descriptor; false on a failed or
// given-up write. A pipe whose reader has gone raises SIGPIPE, which each
// program settles once for the whole process; where it is ignored, the write
// fails with EPIPE.
bool write_all(Stream* stream, const char* bytes, std::size_t count) {
    while (count > 0) {
        ssize_t n = ::write(stream->fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (wait_for(stream, POLLOUT)) continue;
            stream->error_number = ECANCELED;
            return false;
        }
        if (n <= 0) {
            stream->error_number = n < 0 ? errno : EIO;
            return false;
        }
        bytes += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

void flush_output(Stream* stream) {
    if (stream->kind != StreamKind::file_write || stream->bytes.empty()) return;
    if (!stream->error && !write_all(stream, stream->bytes.data(), stream->bytes.size()))
        stream->error = true;
    stream->bytes.clear();
}

// The text translation: every line feed of a text stream goes out as a
// carriage return and a line feed; every other byte passes unchanged.
void append_output(Stream* stream, const char* bytes, std::size_t count) {
    if (!stream->text) {
        stream->bytes.append(bytes, count);
        return;
    }
    const char* end = bytes + count;
    while (bytes < end) {
        const char* line_feed = static_cast<const char*>(std::memchr(bytes, '\n', end - bytes));
        if (line_feed == nullptr) {
            stream->bytes.append(bytes, end);
            return;
        }
        stream->bytes.append(bytes, line_feed);
        stream->bytes.append("\r\n", 2);
        bytes = line_feed + 1;
    }
}

}  // namespace

Stream* stream_open_read(const char* name) {
    if (name == nullptr) return nullptr;
    // O_NOCTTY: a terminal named here never becomes the controlling one.
    int fd = open_without_waiting(name, O_RDONLY | O_NOCTTY);
    if (fd < 0) return nullptr;
    // A folder opens, but holds no bytes to read: it is not a dump file; nor
    // is a terminal, whose bytes are somebody's keys.
    struct stat st;
    int refused = 0;
    if (::fstat(fd, &st) != 0)
        refused = errno;
    else if (S_ISDIR(st.st_mode))
        refused = EISDIR;
    else if (::isatty(fd) == 1)
        refused = ENOTTY;  // the caller tells it as "a terminal"
    if (refused != 0) {
        ::close(fd);
        errno = refused;
        return nullptr;
    }
    return add_stream(StreamKind::file_read, fd, true);
}

Stream* stream_open_memory_read(const std::uint8_t* bytes, std::size_t count) {
    Stream* stream = add_stream(StreamKind::memory_read, -1, false);
    if (stream != nullptr && count > 0)
        stream->bytes.assign(reinterpret_cast<const char*>(bytes), count);
    return stream;
}

std::size_t stream_read_some(Stream* stream, void* buffer, std::size_t count) {
    if (stream == nullptr || count == 0) return 0;
    auto* out = static_cast<char*>(buffer);
    if (stream->kind == StreamKind::memory_read) {
        const std::size_t left = stream->bytes.size() - stream->read_at;
        const std::size_t got = count < left ? count : left;
        std::memcpy(out, stream->bytes.data() + stream->read_at, got);
        stream->read_at += got;
        return got;
    }
    if (stream->kind != StreamKind::file_read) return 0;
    while (!stream->ended) {
        const ssize_t n = ::read(stream->fd, out, count);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (wait_for(stream, POLLIN)) continue;
            stream->ended = true;
            break;
        }
        if (n <= 0) break;
        if (!still_wanted(stream, static_cast<std::size_t>(n))) stream->ended = true;
        return static_cast<std::size_t>(n);
    }
    return 0;
}

std::size_t stream_read(Stream* stream, void* buffer, std::size_t size, std::size_t count) {
    if (stream == nullptr || size == 0 || count == 0) return 0;
    if (count > static_cast<std::size_t>(-1) / size) return 0;
    const std::size_t wanted = size * count;
    std::size_t got = 0;
    auto* out = static_cast<char*>(buffer);
    while (got < wanted) {
        const std::size_t n = stream_read_some(stream, out + got, wanted - got);
        if (n == 0) break;
        got += n;
    }
    return got / size;
}

std::vector<std::uint8_t> stream_read_all(Stream* stream) {
    std::vector<std::uint8_t> bytes;
    std::uint8_t piece[64 * 1024];
    for (;;) {
        const std::size_t got = stream_read(stream, piece, 1, sizeof(piece));
        bytes.insert(bytes.end(), piece, piece + got);
        if (got < sizeof(piece)) return bytes;
    }
}

bool stream_given_up(const Stream* stream) {
    return stream != nullptr && stream->ended;
}

bool stream_regular_size(const Stream* stream, std::uint64_t* size) {
    struct stat st;
    if (stream == nullptr || stream->kind != StreamKind::file_read ||
        ::fstat(stream->fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (size != nullptr) *size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

Stream* stream_open_text_file(const char* name, const Stream* protect, OpenError* error,
                              ExistingFile existing) {
    OpenError result = OpenError::failed;
    Stream* stream = nullptr;
    const bool append = existing == ExistingFile::append;
    // What the name stands for now, before an open that may be refused (a
    // read-only dump file is still the input file, the terminal still the
    // terminal).
    struct stat named;
    if (name != nullptr && ::stat(name, &named) == 0) {
        result = refused_target(named, -1, protect);
        if (result != OpenError::none) {
            if (error != nullptr) *error = result;
            return nullptr;
        }
        result = OpenError::failed;
    }
    // Opened without O_TRUNC: the file is cut only once it is known not to be
    // the file being read, whatever path (a link, ./name, a full path) names
    // it, and the same is asked again of what was opened.
    const int flags = O_WRONLY | O_CREAT | O_NOCTTY | (append ? O_APPEND : 0);
    int fd = name != nullptr ? open_without_waiting(name, flags, 0666) : -1;
    if (fd >= 0) {
        struct stat st;
        if (::fstat(fd, &st) != 0) {
            close_keeping_errno(fd);
        } else if (const OpenError refused = refused_target(st, fd, protect);
                   refused != OpenError::none) {
            close_keeping_errno(fd);
            result = refused;
        } else if (!append && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
            close_keeping_errno(fd);
        } else {
            stream = add_stream(StreamKind::file_write, fd, true);
            if (stream != nullptr) result = OpenError::none;
        }
    }
    if (error != nullptr) *error = result;
    return stream;
}

Stream* stream_open_device(const char* path, const Stream* protect, OpenError* error) {
    auto fail = [error](OpenError why) -> Stream* {
        if (error != nullptr) *error = why;
        return nullptr;
    };
    if (path == nullptr) {
        errno = ENOENT;
        return fail(OpenError::failed);
    }
    // Asked of what the path names before it is opened, and again of what
    // was opened: a device is a character device or a named pipe, never a
    // file, which is the print file's business, nor a disk (ENODEV).
    auto refused = [protect](const struct stat& st, int opened) {
        OpenError why = refused_target(st, opened, protect);
        if (why == OpenError::none && S_ISREG(st.st_mode)) why = OpenError::not_device;
        if (why == OpenError::none && !S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode)) {
            errno = ENODEV;
            why = OpenError::failed;
        }
        return why;
    };
    struct stat st;
    if (::stat(path, &st) == 0 && !S_ISDIR(st.st_mode))
        if (const OpenError why = refused(st, -1); why != OpenError::none) return fail(why);
    // Never O_CREAT: a device that is not there stays not there.
    int fd = open_without_waiting(path, O_WRONLY | O_APPEND | O_NOCTTY);
    if (fd < 0) return fail(OpenError::failed);
    if (::fstat(fd, &st) != 0) {
        close_keeping_errno(fd);
        return fail(OpenError::failed);
    }
    if (const OpenError why = refused(st, fd); why != OpenError::none) {
        close_keeping_errno(fd);
        return fail(why);
    }
    Stream* stream = add_stream(StreamKind::file_write, fd, true);
    if (stream == nullptr) {
        errno = ENOMEM;
        return fail(OpenError::failed);
    }
    if (::isatty(fd) == 1 && ::tcgetattr(fd, &stream->saved_termios) == 0) {
        // The stream already sends CR LF: the line's own output processing
        // would make it CR CR LF. CLOCAL: nothing waits for a carrier.
        termios raw = stream->saved_termios;
        raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        raw.c_cflag |= CLOCAL;
        stream->restore_termios = true;
        remember_device(fd, stream->saved_termios);
        if (::tcsetattr(fd, TCSANOW, &raw) != 0) {
            const int why = errno;
            stream_close(stream);
            errno = why;
            return fail(OpenError::failed);
        }
    }
    if (error != nullptr) *error = OpenError::none;
    return stream;
}

bool stream_is_own_descriptor(int fd) {
    struct stat st;
    return fd >= 0 && ::fstat(fd, &st) == 0 && is_own_descriptor(st, fd);
}

bool stream_set_line_speed(Stream* stream, unsigned speed_code) {
    if (stream == nullptr || stream->kind != StreamKind::file_write) return false;
    if (!stream->restore_termios) return true;
    termios line{};
    if (::tcgetattr(stream->fd, &line) != 0) return false;
    if (::cfsetispeed(&line, static_cast<speed_t>(speed_code)) != 0 ||
        ::cfsetospeed(&line, static_cast<speed_t>(speed_code)) != 0)
        return false;
    return ::tcsetattr(stream->fd, TCSANOW, &line) == 0;
}

Stream* stream_open_memory_write() {
    return add_stream(StreamKind::memory_write, -1, false);
}

Stream* stream_open_descriptor(int fd) {
    if (fd < 0) return nullptr;
    return add_stream(StreamKind::file_write, fd, false);
}

void stream_set_waiter(StreamWaiter new_waiter) {
    waiter = new_waiter;
}

void stream_set_description(Stream* stream, const std::string& what) {
    if (stream != nullptr) stream->what = what;
}

void stream_set_binary(Stream* stream) {
    if (stream != nullptr) stream->text = false;
}

void stream_write(Stream* stream, const char* bytes, std::size_t count) {
    if (stream == nullptr || count == 0) return;
    if (!is_writer(stream)) {
        stream->error = true;
        return;
    }
    if (stream->error) return;
    // A piece that would go out at once, with nothing held before it and
    // nothing to translate, goes from where it is rather than by a copy.
    if (stream->kind == StreamKind::file_write && !stream->text && stream->bytes.empty() &&
        count >= flush_threshold) {
        if (!write_all(stream, bytes, count)) stream->error = true;
        return;
    }
    append_output(stream, bytes, count);
    if (stream->kind == StreamKind::file_write && stream->bytes.size() >= flush_threshold)
        flush_output(stream);
}

void stream_write(Stream* stream, const std::string& text) {
    stream_write(stream, text.data(), text.size());
}

int stream_error(const Stream* stream) {
    if (stream == nullptr || !stream->error) return 0;
    return stream->error_number != 0 ? stream->error_number : EIO;
}

const std::string& stream_memory_contents(const Stream* stream) {
    static const std::string none;
    if (stream == nullptr || stream->kind != StreamKind::memory_write) return none;
    return stream->bytes;
}

int stream_close(Stream* stream) {
    if (stream == nullptr) return -1;
    flush_output(stream);
    bool failed = stream->error;
    if (stream->restore_termios) {
        // Output that failed or was given up is dropped from the line, so
        // that the close does not wait for it to drain.
        if (failed) ::tcflush(stream->fd, TCOFLUSH);
        ::tcsetattr(stream->fd, TCSANOW, &stream->saved_termios);
        forget_device(stream->fd);
    }
    // A close that fails (EINTR included) still frees the descriptor on Linux;
    // it is not retried, but the failure is reported: buffered data may be lost.
    int error_number = stream_error(stream);
    const bool replacing = !stream->temporary.empty();
    // A replacement is whole only once its mode is set and its bytes are on
    // the disk.
    if (replacing && !failed &&
        (::fchmod(stream->fd, stream->mode) != 0 || ::fsync(stream->fd) != 0)) {
        error_number = errno;
        failed = true;
    }
    if (stream->owns_fd && ::close(stream->fd) != 0) {
        if (!failed) error_number = errno;
        failed = true;
    }
    if (replacing && !failed && ::rename(stream->temporary.c_str(), stream->target.c_str()) != 0) {
        error_number = errno;
        failed = true;
    }
    if (replacing && failed) ::unlink(stream->temporary.c_str());
    remove_stream(stream);
    if (!failed) return 0;
    errno = error_number != 0 ? error_number : EIO;
    return -1;
}

void stream_close_all() {
    closing_all = true;
    while (open_streams != nullptr) stream_close(open_streams);
    closing_all = false;
}

void stream_restore_devices() {
    for (const SavedDevice& device : saved_devices)
        if (device.in_use) ::tcsetattr(device.fd, TCSANOW, &device.settings);
}

int stream_open_count() {
    int count = 0;
    for (Stream* s = open_streams; s != nullptr; s = s->next) ++count;
    return count;
}

bool stream_file_id(const char* name, FileId* identity) {
    struct stat st;
    return name != nullptr && ::stat(name, &st) == 0 && file_id_of(st, identity);
}

bool stream_regular_file(const char* name, FileId* identity) {
    struct stat st;
    return name != nullptr && ::stat(name, &st) == 0 && S_ISREG(st.st_mode) &&
           file_id_of(st, identity);
}

bool stream_identity(const Stream* stream, FileId* identity) {
    struct stat st;
    return stream != nullptr && stream->fd >= 0 && ::fstat(stream->fd, &st) == 0 &&
           file_id_of(st, identity);
}

int stream_which_file(const Stream* stream, const std::vector<FileId>& files) {
    struct stat st;
    if (stream == nullptr || stream->fd < 0 || ::fstat(stream->fd, &st) != 0) return -1;
    return index_of(st, files);
}

bool stream_is_terminal(const Stream* stream) {
    return stream != nullptr && stream->fd >= 0 && ::isatty(stream->fd) == 1;
}

Stream* stream_open_output(const char* name, const std::vector<FileId>& inputs, OpenError* error,
                           int* input) {
    auto fail = [error](OpenError why) -> Stream* {
        if (error != nullptr) *error = why;
        return nullptr;
    };
    if (input != nullptr) *input = -1;
    if (name == nullptr) {
        errno = ENOENT;
        return fail(OpenError::failed);
    }
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return fail(OpenError::failed);
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        close_keeping_errno(fd);
        return fail(OpenError::failed);
    }
    if (const int which = index_of(st, inputs); which >= 0) {
        ::close(fd);
        if (input != nullptr) *input = which;
        return fail(OpenError::is_input_file);
    }
    if (is_own_descriptor(st, fd)) {
        ::close(fd);
        return fail(OpenError::is_own_descriptor);
    }
    if (S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
        close_keeping_errno(fd);
        return fail(OpenError::failed);
    }
    Stream* stream = add_stream(StreamKind::file_write, fd, true);
    if (stream == nullptr) {
        errno = ENOMEM;
        return fail(OpenError::failed);
    }
    if (error != nullptr) *error = OpenError::none;
    return stream;
}

Stream* stream_open_replacing(const char* name) {
    if (name == nullptr) {
        errno = ENOENT;
        return nullptr;
    }
    struct stat st;
    const bool exists = ::stat(name, &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        const int fd = ::open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return nullptr;
        if (::isatty(fd) == 1) {
            ::close(fd);
            errno = ENOTTY;
            return nullptr;
        }
        Stream* stream = add_stream(StreamKind::file_write, fd, true);
        if (stream == nullptr) errno = ENOMEM;
        if (stream != nullptr) stream->text = false;
        return stream;
    }
    // An existing file keeps its place (a link is followed) and its mode; a
    // new one gets the mode the umask leaves.
    std::string target = name;
    mode_t mode = 0;
    if (exists) {
        char resolved[PATH_MAX];
        if (::realpath(name, resolved) != nullptr) target = resolved;
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    const std::size_t slash = target.rfind('/');
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temporary =
        (slash == std::string::npos ? "" : target.substr(0, slash + 1)) + "." + base + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return nullptr;
    Stream* stream = add_stream(StreamKind::file_write, fd, true);
    if (stream == nullptr) {
        ::unlink(temporary.c_str());
        errno = ENOMEM;
        return nullptr;
    }
    stream->text = false;
    stream->temporary = temporary;
    stream->target = target;
    stream->mode = mode;
    return stream;
}
