/*
 * Builds byte streams in memory for the stream tests, stores them in a temporary folder and runs
 * outside programs on request. The stream builders append to the end of a caller's buffer, so a
 * test composes a stream by calling them in order, and RandomStream mixes the same pieces at
 * random. OneFrameEach works on the other end, unrolling the scanner's audio events so that
 * results grouped differently can be compared.
 */
#include "StreamFiles.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

extern char **environ;

ScratchFolder::ScratchFolder()
{
    // mkdtemp overwrites the six X characters in place, so the pattern must be a writable string,
    // and it holds the real folder name only after the call.
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvel-stream-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a scratch folder");
    folder_ = pattern;
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(folder_, ignored);
}

std::string ScratchFolder::Write(const std::string &name, const Bytes &bytes) const
{
    const std::string path = Path(name);
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    // A failed open also leaves the stream in a failed state, so it is reported here.
    if (!file)
        throw std::runtime_error("cannot write " + path);
    return path;
}

void Append(Bytes &out, std::initializer_list<std::uint8_t> bytes)
{
    out.insert(out.end(), bytes);
}

void Filler(Bytes &out, std::size_t count)
{
    out.insert(out.end(), count, 0x55);
}

void AudioFrames(Bytes &out, std::initializer_list<std::uint8_t> header, std::size_t length,
                 int count)
{
    for (int k = 0; k < count; ++k)
    {
        Append(out, header);
        // The length counts the header, so it must be at least the header's size or the unsigned
        // subtraction wraps.
        Filler(out, length - header.size());
    }
}

void SequenceHeader(Bytes &out, std::initializer_list<std::uint8_t> fields)
{
    Append(out, {0x00, 0x00, 0x01, 0xB3});
    Append(out, fields);
}

void PictureStartCodes(Bytes &out, int count)
{
    for (int k = 0; k < count; ++k)
        Append(out, {0x00, 0x00, 0x01, 0x00});
}

Bytes RandomStream(std::mt19937 &random, std::size_t size)
{
    static const std::initializer_list<std::uint8_t> kHeaders[] = {
        {0xFF, 0xFB, 0x90, 0x64}, {0xFF, 0xFB, 0x18, 0x00}, {0xFF, 0xF3, 0x90, 0x00},
        {0xFF, 0xE3, 0x98, 0x00}, {0xFF, 0xFF, 0x90, 0x00}};
    // Each length belongs to the header at the same index, for example 144000 * 32 / 32000 = 144
    // for the second, so that the frames follow one another exactly.
    static const std::size_t kLengths[] = {417, 144, 261, 720, 312};
    Bytes bytes;
    while (bytes.size() < size)
    {
        switch (random() % 6)
        {
        case 0:
        {
            const auto kind = random() % 5;
            AudioFrames(bytes, kHeaders[kind], kLengths[kind], int(random() % 40));
            break;
        }
        case 1:
            SequenceHeader(bytes, {std::uint8_t(random()), 0x00, 0xF0, std::uint8_t(random() % 10),
                                   0x02, 0xCE, 0xE0});
            break;
        case 2:
            PictureStartCodes(bytes, int(random() % 300));
            break;
        case 3:
            Append(bytes, {0x00, 0x00, 0x01, 0xB5});
            break;
        default:
            for (auto n = random() % 5000; n > 0; --n)
            {
                const auto pick = random() % 4;
                bytes.push_back(pick == 0 ? 0x00 : pick == 1 ? 0xFF : std::uint8_t(random()));
            }
            break;
        }
    }
    // The last piece usually overshoots and is cut here, possibly in the middle of a frame or
    // start code.
    bytes.resize(size);
    return bytes;
}

std::optional<std::string> RunProgram(const std::vector<std::string> &arguments,
                                      const std::string &outputPath)
{
    std::vector<std::string> copies = arguments;
    std::vector<char *> argv;
    for (auto &argument : copies)
        argv.push_back(argument.data());
    // The pointers refer into copies, which must stay unchanged until the spawn; the null ends the
    // list.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // Runs after the open, so both outputs share one file offset and do not overwrite each other.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The order matters: pid and status mean something only once the spawn and then the wait
    // succeed.
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return std::nullopt;
    std::ifstream output(outputPath, std::ios::binary);
    std::ostringstream text;
    text << output.rdbuf();
    return text.str();
}

std::vector<StreamEvent> OneFrameEach(const std::vector<StreamEvent> &events)
{
    std::vector<StreamEvent> each;
    for (const StreamEvent &event : events)
    {
        if (event.kind != StreamEvent::AUDIO)
        {
            each.push_back(event);
            continue;
        }
        const int length = GMpegAudioHeader::Parse(event.bytes)->FrameLength;
        for (std::uint32_t k = 0; k < event.Frames(); ++k)
        {
            StreamEvent &frame = each.emplace_back(event);
            frame.SetFrames(1);
            // Three frames of 417 bytes from position 1000 become events at 1000, 1417 and 1834;
            // the other fields are copied unchanged.
            frame.position = event.position + std::int64_t(k) * length;
        }
    }
    return each;
}
