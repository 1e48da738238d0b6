/*
 * Writes a whole byte buffer to a named file in one of two ways. Replacing goes through a Stream,
 * whose close gives the verdict; writing a new file uses a raw descriptor and links the finished
 * temporary to its final name. Both turn errno into the error text.
 */
#include "platform/file_write.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/stream.h"

namespace {

bool write_all_bytes(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        // A write may take fewer bytes than asked, so the next one starts after those taken.
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// "folder/.name.XXXXXX" beside `target`, for mkstemp.
std::string temporary_beside(const std::string& target) {
    // "out/a.bin" gives "out/.a.bin.XXXXXX"; sharing the folder matters because a hard link cannot
    // cross file systems.
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    return folder + "." + base + ".XXXXXX";
}

}  // namespace

bool file_write_replacing(const std::string& name, std::span<const std::uint8_t> bytes,
                          std::string& error) {
    Stream* out = stream_open_replacing(name.c_str());
    if (out != nullptr) {
        stream_write(out, reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (stream_close(out) == 0) return true;
    }
    error = errno == ENOTTY ? "it is a terminal" : std::strerror(errno);
    return false;
}

bool file_write_new(const std::string& name, std::span<const std::uint8_t> bytes,
                    std::string& error, int& error_number) {
    std::string temporary = temporary_beside(name);
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        error_number = errno;
        error = std::strerror(errno);
        return false;
    }
    // The mask can be read only by setting it, hence the second call. mkstemp creates the file as
    // 0600; mask 022 makes it 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    bool written =
        write_all_bytes(fd, bytes) && ::fchmod(fd, 0666 & ~mask) == 0 && ::fsync(fd) == 0;
    // Saved now, as close may change errno.
    int write_errno = errno;
    if (::close(fd) != 0) {
        written = false;
        write_errno = errno;
    }
    // Unlike rename, link fails if the name exists.
    if (written && ::link(temporary.c_str(), name.c_str()) == 0) {
        ::unlink(temporary.c_str());
        return true;
    }
    error_number = written ? errno : write_errno;
    error = std::strerror(error_number);
    ::unlink(temporary.c_str());
    return false;
}
