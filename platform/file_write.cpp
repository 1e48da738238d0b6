#include "platform/file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

bool write_all_bytes(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// "folder/.name.XXXXXX" beside `target`, for mkstemp.
std::string temporary_beside(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    return folder + "." + base + ".XXXXXX";
}

}  // namespace

bool file_write_replacing(const std::string& name, std::span<const std::uint8_t> bytes,
                          std::string& error) {
    auto write_all = [&](int fd) { return write_all_bytes(fd, bytes); };
    struct stat st;
    const bool exists = ::stat(name.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        const int fd = ::open(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            error = std::strerror(errno);
            return false;
        }
        if (::isatty(fd) == 1) {
            ::close(fd);
            error = "it is a terminal";
            return false;
        }
        const bool written = write_all(fd);
        const int write_errno = errno;
        if (::close(fd) != 0 || !written) {
            error = std::strerror(written ? errno : write_errno);
            return false;
        }
        return true;
    }

    // An existing file keeps its place (a link is followed) and its mode; a
    // new one gets the mode the umask leaves.
    std::string target = name;
    mode_t mode = 0;
    if (exists) {
        char resolved[PATH_MAX];
        if (::realpath(name.c_str(), resolved) != nullptr) target = resolved;
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    std::string temporary = temporary_beside(target);
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    bool written = write_all(fd) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    const int write_errno = errno;
    if (::close(fd) != 0) written = false;
    if (written && ::rename(temporary.c_str(), target.c_str()) == 0) return true;
    error = std::strerror(written ? errno : write_errno);
    ::unlink(temporary.c_str());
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
    const mode_t mask = ::umask(0);
    ::umask(mask);
    bool written =
        write_all_bytes(fd, bytes) && ::fchmod(fd, 0666 & ~mask) == 0 && ::fsync(fd) == 0;
    int write_errno = errno;
    if (::close(fd) != 0) {
        written = false;
        write_errno = errno;
    }
    if (written && ::link(temporary.c_str(), name.c_str()) == 0) {
        ::unlink(temporary.c_str());
        return true;
    }
    error_number = written ? errno : write_errno;
    error = std::strerror(error_number);
    ::unlink(temporary.c_str());
    return false;
}
