/*
 * Builds inputs for the expansion tests and runs the external tools they are compared with. Bytes
 * in memory go through a source with a chosen chunk size and failure point into an expanding
 * reader, which is then drained block by block. The tools run as child processes on real files,
 * and a tool that is absent or fails is reported as an empty path or an empty optional, leaving
 * the caller to decide. Generated test data depends only on its arguments, so a failure can be
 * repeated.
 */
#include "lz_test_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

extern char** environ;

namespace lztest {

long MemorySource::read(unsigned char* buffer, std::size_t count)
{
    // The failure comes only after the bytes before it have been delivered. With chunk 4 and
    // failAfter 10, large requests yield 4, 4 and 2 bytes, then -1.
    if (failAfter_ >= 0 && pos_ >= static_cast<std::size_t>(failAfter_)) return -1;
    // At the end of the data the remaining count is 0, and so is the result, which signals the end
    // rather than an error.
    std::size_t n = std::min({count, chunk_, bytes_.size() - pos_});
    if (failAfter_ >= 0) n = std::min(n, static_cast<std::size_t>(failAfter_) - pos_);
    std::copy_n(bytes_.begin() + static_cast<long>(pos_), n, buffer);
    pos_ += n;
    return static_cast<long>(n);
}

// The bytes are moved into the source and the source into the reader, so the returned reader owns
// all it needs.
std::unique_ptr<kvw::lz::ExpandingReader> readerOver(Bytes bytes, std::size_t chunk, long failAfter)
{
    return std::make_unique<kvw::lz::ExpandingReader>(
        std::make_unique<MemorySource>(std::move(bytes), chunk, failAfter));
}

// Bytes delivered before an error are returned too, so a test can check both the error and how far
// expansion got.
Bytes readAll(kvw::lz::ExpandingReader& reader, int step, int* error)
{
    Bytes all;
    Bytes block(static_cast<std::size_t>(step));
    *error = 0;
    for (;;) {
        int n = reader.read(block.data(), step);
        if (n < 0) {
            *error = n;
            return all;
        }
        if (n == 0) return all;
        all.insert(all.end(), block.begin(), block.begin() + n);
    }
}

Bytes szddHeader(std::uint32_t expandedLength, char missingChar, char method)
{
    Bytes header = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
    header.push_back(static_cast<unsigned char>(method));
    header.push_back(static_cast<unsigned char>(missingChar));
    // The length is stored low byte first: 10000, or 0x2710, becomes 10 27 00 00. With the 8
    // signature bytes, method and character this makes a header of 14 bytes.
    for (int shift = 0; shift < 32; shift += 8)
        header.push_back(static_cast<unsigned char>(expandedLength >> shift));
    return header;
}

Bytes readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::filesystem::path& file, const Bytes& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
}

std::filesystem::path mscompress(const std::filesystem::path& file)
{
    // A local copy is needed because argv takes pointers to writable characters.
    std::string program = KVW_MSCOMPRESS;
    if (access(program.c_str(), X_OK) != 0) return {};
    std::string argument = file.string();
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return {};
    int status = 0;
    // Waiting also reaps the child. An exit by signal or a nonzero status counts as failure.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    std::filesystem::path compressed = file.string() + "_";
    return std::filesystem::exists(compressed) ? compressed : std::filesystem::path{};
}

std::filesystem::path compressOldStyle(const std::filesystem::path& file)
{
    std::filesystem::path compressed = mscompress(file);
    if (compressed.empty()) return {};
    Bytes bytes = readFile(compressed);
    std::string name = file.string();
    // Index 9 is the header's character slot, after 8 signature bytes and the method. For
    // README.TXT it receives T, and the file becomes README.TX_. at() throws if the output is too
    // short to have that slot.
    bytes.at(9) = static_cast<unsigned char>(name.back());
    std::filesystem::path oldStyle = name.substr(0, name.size() - 1) + "_";
    std::filesystem::remove(compressed);
    writeFile(oldStyle, bytes);
    return oldStyle;
}

std::optional<Bytes> msexpand(const Bytes& compressed, const std::filesystem::path& workDir)
{
    std::string program = KVW_MSEXPAND;
    if (access(program.c_str(), X_OK) != 0) return std::nullopt;
    const std::filesystem::path in = workDir / "msexpand.in", out = workDir / "msexpand.out";
    writeFile(in, compressed);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // The child starts with its standard input and output already bound to the two files, so the
    // parent needs no pipes and cannot deadlock on a large result.
    posix_spawn_file_actions_addopen(&files, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &files, nullptr, argv, environ);
    // Released before the result is tested, so the failure path does not leak it.
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) return std::nullopt;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return readFile(out);
}

Bytes textBytes(std::size_t size)
{
    static const std::string text = "KORVEX searches and edits many text files at once.\r\n"
                                    "Each line is a record; matching records are listed.\r\n"
                                    "    Indented line with\ttabs and    runs of blanks.\r\n";
    Bytes bytes;
    for (std::size_t i = 0; bytes.size() < size; ++i) {
        bytes.push_back(static_cast<unsigned char>(text[i % text.size()]));
        // An extra digit breaks the repetition every 977 characters: 0 after the first, 7 after
        // index 977. The size test keeps the result at exactly the requested length.
        if (i % 977 == 0 && bytes.size() < size) bytes.push_back(static_cast<unsigned char>('0' + i % 10));
    }
    return bytes;
}

Bytes noiseBytes(std::size_t size, std::uint32_t seed)
{
    Bytes bytes(size);
    std::uint32_t state = seed;
    for (auto& byte : bytes) {
        // A linear congruential generator that wraps modulo 2^32. The top byte is used because the
        // low bits of such a generator repeat after short periods.
        state = state * 1664525u + 1013904223u;
        byte = static_cast<unsigned char>(state >> 24);
    }
    return bytes;
}

}  // namespace lztest
