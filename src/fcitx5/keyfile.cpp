// SPDX-License-Identifier: MIT
#include "fcitx5/keyfile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "fcitx5/facecommitprotocol.h"

namespace facecommit {

namespace {

std::string keyPath(const std::string& runtimeDir) {
    return runtimeDir + "/" + kKeyFile;
}

bool randomBytes(unsigned char* out, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = getrandom(out + got, size - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += std::size_t(n);
    }
    return true;
}

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

std::string readKey(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return {};
    char buffer[128];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    close(fd);
    return n > 0 ? std::string(buffer, std::size_t(n)) : std::string();
}

}  // namespace

std::string writeKeyFile(const std::string& runtimeDir, std::string* error) {
    struct stat folder = {};
    if (runtimeDir.empty() || runtimeDir.front() != '/') {
        *error = "no runtime folder ($XDG_RUNTIME_DIR)";
        return {};
    }
    if (lstat(runtimeDir.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode) ||
        folder.st_uid != geteuid() || (folder.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        *error = runtimeDir + " is not a folder of ours closed to others";
        return {};
    }
    unsigned char raw[32];
    if (!randomBytes(raw, sizeof raw)) {
        *error = std::string("no random bytes: ") + std::strerror(errno);
        return {};
    }
    static const char digits[] = "0123456789abcdef";
    std::string key;
    for (unsigned char b : raw) {
        key += digits[b >> 4];
        key += digits[b & 15];
    }
    // A temporary file renamed over the old one: a reader never sees half a key.
    std::string temp = keyPath(runtimeDir) + ".XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        *error = std::string("cannot write the key file: ") + std::strerror(errno);
        return {};
    }
    const bool written = fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, key) && fsync(fd) == 0;
    const int saved = errno;
    close(fd);
    if (!written || rename(temp.c_str(), keyPath(runtimeDir).c_str()) != 0) {
        *error =
            std::string("cannot write the key file: ") + std::strerror(written ? errno : saved);
        unlink(temp.c_str());
        return {};
    }
    return key;
}

void removeKeyFile(const std::string& runtimeDir, const std::string& key) {
    if (key.empty()) return;
    const std::string path = keyPath(runtimeDir);
    if (readKey(path) == key) unlink(path.c_str());
}

}  // namespace facecommit
