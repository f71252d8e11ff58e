// A small libretro frontend for the core's tests: loads the core as RetroArch does, runs its
// frames with keys from a key script given through the input callback, and writes what a test
// compares (the frame, save states, what the core declared). The same program runs natively,
// under Wine and under qemu, beside the core built the same way.
//
//   libretro-probe CORE STEP...
//     --option KEY=VALUE  a core option's value, from now on (a change once started is told)
//     --content FILE      the content to start with (read into memory); none if not given
//     --start             retro_load_game; "refused" and status 3 if the core refuses it
//     --keys SCRIPT       the key script the frames from here press, frame for frame; @FILE
//                         reads it from a file
//     --at N              the script's frame for the next run (after loading a state)
//     --run N             N frames; the first run starts the game if --start did not
//     --frame FILE        the last frame as a binary PPM
//     --save FILE         a save state
//     --load FILE         loads a save state; "refused" and status 3 if the core refuses it
//     --reset             retro_reset
//     --info              what the core declared, one fact a line
//     --run-ahead N       from now on each frame runs as RetroArch's run-ahead runs it: the
//                         frame, a state for this instance, N frames more unheard, the state
//                         loaded again
//     --audio FILE        every sample the core has sent so far, as 16-bit stereo (raw,
//                         little-endian)
//     --time-load FILE    loads a save state and prints the seconds it took
//     --time-loads N FILE loads a save state N times from the same bytes in memory (as rewind
//                         and run-ahead do), printing the seconds of each
//     --time-run N        N frames, printing the frames a second they ran at
//     --context KIND      the kind of save state asked for from now on (normal, same-instance,
//                         same-binary, netplay), as RETRO_ENVIRONMENT_GET_SAVESTATE_CONTEXT
//     --newer             (first) answer as a newer frontend: core options v2 and their
//                         display, the message interface; --info then lists the options shown
#include <libretro.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "common/ds_keys.h"
#include "common/key_script.h"

namespace {

// Thrown for whatever stops the probe: a library or symbol that will not load, a file that cannot
// be read or written, a step that is unknown or lacks its value. It unwinds out of probe() to
// main(), which prints the message and exits with 1. A core that refuses a game or a state is no
// Failure: probe() prints "refused" and returns 3 for it, so a test can tell the two apart.
struct Failure {
    std::string message;
};

class Library {
  public:
    explicit Library(const std::string& path) {
#ifdef _WIN32
        handle_ = LoadLibraryA(path.c_str());
        if (!handle_)
            throw Failure{"cannot load " + path + ": error " + std::to_string(GetLastError())};
#else
        // RTLD_NOW resolves the core's undefined functions here, so a missing one fails at load
        // and not halfway through a run. RTLD_LOCAL keeps the core's symbols out of the lookups of
        // libraries loaded later.
        handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_)
            throw Failure{std::string("cannot load the core: ") + dlerror()};
#endif
    }
    // Function is a function type, not a pointer: get<void()>("retro_init") returns a void (*)().
    // The cast cannot check that type against the core, so it has to match the declaration in
    // libretro.h. A missing symbol throws, so callers need no null check.
    template <typename Function> Function* get(const char* name) {
#ifdef _WIN32
        void* symbol = reinterpret_cast<void*>(GetProcAddress(handle_, name));
#else
        void* symbol = dlsym(handle_, name);
#endif
        if (!symbol)
            throw Failure{std::string("the core has no ") + name};
        return reinterpret_cast<Function*>(symbol);
    }

  private:
#ifdef _WIN32
    HMODULE handle_;
#else
    void* handle_;
#endif
};

struct Frontend {
    std::map<std::string, std::string> options;
    bool optionsChanged = false;
    std::vector<std::string> facts; // what the core declared
    std::vector<std::uint32_t> frame;
    unsigned width = 0, height = 0;
    std::uint16_t keys = 0; // DS keys down for the frame being run
    bool shutdown = false;
    std::size_t audioFrames = 0;
    std::vector<std::int16_t> audio; // every sample sent, stereo interleaved
    bool unheard = false;            // run-ahead's frames: their samples are dropped
    bool newer = false;              // takes core options v2 and extended messages
    retro_core_options_update_display_callback_t updateDisplay = nullptr;
    std::map<std::string, bool> shown; // the options' display, as the core last set it
    int context = -1;                  // the kind of save state asked for; none told if negative
};
// A global, because libretro's callbacks carry no user pointer through which they could find it.
Frontend front;

void logLine(retro_log_level, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
}

bool environment(unsigned command, void* data) {
    switch (command) {
    case RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME:
        front.facts.push_back(std::string("no-game ") + (*static_cast<bool*>(data) ? "yes" : "no"));
        return true;
    case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT: {
        auto format = *static_cast<retro_pixel_format*>(data);
        front.facts.push_back("pixel-format " + std::to_string(int(format)));
        return format == RETRO_PIXEL_FORMAT_XRGB8888;
    }
    case RETRO_ENVIRONMENT_SET_SERIALIZATION_QUIRKS:
        front.facts.push_back("quirks " + std::to_string(*static_cast<std::uint64_t*>(data)));
        return true;
    case RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS:
        for (auto* each = static_cast<retro_input_descriptor*>(data); each->description; ++each)
            front.facts.push_back("input " + std::to_string(each->id) + " " + each->description);
        return true;
    case RETRO_ENVIRONMENT_SET_VARIABLES:
        for (auto* each = static_cast<retro_variable*>(data); each->key; ++each)
            front.facts.push_back(std::string("option ") + each->key + " " + each->value);
        return true;
    case RETRO_ENVIRONMENT_GET_VARIABLE: {
        auto* variable = static_cast<retro_variable*>(data);
        auto found = front.options.find(variable->key);
        variable->value = found == front.options.end() ? nullptr : found->second.c_str();
        return found != front.options.end();
    }
    case RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE:
        *static_cast<bool*>(data) = front.optionsChanged;
        front.optionsChanged = false;
        return true;
    case RETRO_ENVIRONMENT_GET_LOG_INTERFACE:
        static_cast<retro_log_callback*>(data)->log = logLine;
        return true;
    case RETRO_ENVIRONMENT_SET_GEOMETRY: {
        auto* geometry = static_cast<retro_game_geometry*>(data);
        front.facts.push_back("geometry " + std::to_string(geometry->base_width) + "x" +
                              std::to_string(geometry->base_height));
        return true;
    }
    case RETRO_ENVIRONMENT_SET_MESSAGE:
        std::fprintf(stderr, "message: %s\n", static_cast<retro_message*>(data)->msg);
        return true;
    case RETRO_ENVIRONMENT_GET_CORE_OPTIONS_VERSION:
    case RETRO_ENVIRONMENT_GET_MESSAGE_INTERFACE_VERSION:
        if (!front.newer)
            return false;
        *static_cast<unsigned*>(data) =
            command == RETRO_ENVIRONMENT_GET_CORE_OPTIONS_VERSION ? 2 : 1;
        return true;
    case RETRO_ENVIRONMENT_SET_CORE_OPTIONS_V2: {
        if (!front.newer)
            return false;
        auto* options = static_cast<retro_core_options_v2*>(data);
        for (auto* each = options->categories; each->key; ++each)
            front.facts.push_back(std::string("category ") + each->key + " " + each->desc + " | " +
                                  each->info);
        for (auto* each = options->definitions; each->key; ++each) {
            std::string values;
            for (auto* value = each->values; value->value; ++value)
                values += std::string(values.empty() ? "" : "|") + value->value;
            front.facts.push_back(std::string("option-v2 ") + each->key + " " + each->category_key +
                                  " " + each->desc + " | " + each->info + " | " +
                                  each->default_value + " | " + values);
            front.shown[each->key] = true;
        }
        return true;
    }
    case RETRO_ENVIRONMENT_SET_CORE_OPTIONS_UPDATE_DISPLAY_CALLBACK:
        if (!front.newer)
            return false;
        front.updateDisplay =
            static_cast<retro_core_options_update_display_callback*>(data)->callback;
        return true;
    case RETRO_ENVIRONMENT_SET_CORE_OPTIONS_DISPLAY: {
        if (!front.newer)
            return false;
        auto* display = static_cast<retro_core_option_display*>(data);
        front.shown[display->key] = display->visible;
        return true;
    }
    case RETRO_ENVIRONMENT_SET_MESSAGE_EXT:
        if (!front.newer)
            return false;
        std::fprintf(stderr, "message: %s\n", static_cast<retro_message_ext*>(data)->msg);
        return true;
    case RETRO_ENVIRONMENT_GET_SAVESTATE_CONTEXT:
        if (front.context < 0)
            return false;
        *static_cast<int*>(data) = front.context;
        return true;
    case RETRO_ENVIRONMENT_SET_SYSTEM_AV_INFO: {
        auto* av = static_cast<retro_system_av_info*>(data);
        front.facts.push_back("av-info " + std::to_string(av->geometry.base_width) + "x" +
                              std::to_string(av->geometry.base_height) + " max " +
                              std::to_string(av->geometry.max_width) + "x" +
                              std::to_string(av->geometry.max_height));
        front.facts.push_back("geometry " + std::to_string(av->geometry.base_width) + "x" +
                              std::to_string(av->geometry.base_height));
        return true;
    }
    case RETRO_ENVIRONMENT_SHUTDOWN:
        front.shutdown = true;
        return true;
    default:
        return false;
    }
}

// Keeps a packed copy of the picture, because the core's buffer need not outlive this call. Null
// data is libretro's way of saying that the frame repeats the one before.
void videoRefresh(const void* data, unsigned width, unsigned height, size_t pitch) {
    if (!data)
        return; // the frame before stands
    front.width = width;
    front.height = height;
    front.frame.resize(std::size_t(width) * height);
    // Row by row, because pitch is the distance between rows in bytes and may exceed the visible
    // width. With a width of 256 and a pitch of 2048, row 1 starts at byte 2048 of the source but
    // at pixel 256 of the copy.
    for (unsigned y = 0; y < height; ++y)
        std::memcpy(&front.frame[std::size_t(y) * width],
                    static_cast<const char*>(data) + y * pitch, width * sizeof(std::uint32_t));
}

size_t audioBatch(const std::int16_t* samples, size_t frames) {
    front.audioFrames += frames;
    if (!front.unheard)
        front.audio.insert(front.audio.end(), samples, samples + frames * 2);
    return frames;
}

// Nothing to poll: probe() sets front.keys before each retro_run, so the keys stay the same for
// the whole frame.
void inputPoll() {}

// Translates one libretro button to its bit in front.keys and returns 1 if it is down, else 0.
// Other ports, other devices and buttons missing from the table, such as X and Y, read as up.
std::int16_t inputState(unsigned port, unsigned device, unsigned, unsigned id) {
    static const std::map<unsigned, std::uint16_t> pad{
        {RETRO_DEVICE_ID_JOYPAD_A, frontend::keyA},
        {RETRO_DEVICE_ID_JOYPAD_B, frontend::keyB},
        {RETRO_DEVICE_ID_JOYPAD_SELECT, frontend::keySelect},
        {RETRO_DEVICE_ID_JOYPAD_START, frontend::keyStart},
        {RETRO_DEVICE_ID_JOYPAD_RIGHT, frontend::keyRight},
        {RETRO_DEVICE_ID_JOYPAD_LEFT, frontend::keyLeft},
        {RETRO_DEVICE_ID_JOYPAD_UP, frontend::keyUp},
        {RETRO_DEVICE_ID_JOYPAD_DOWN, frontend::keyDown},
        {RETRO_DEVICE_ID_JOYPAD_R, frontend::keyR},
        {RETRO_DEVICE_ID_JOYPAD_L, frontend::keyL},
    };
    if (port != 0 || device != RETRO_DEVICE_JOYPAD)
        return 0;
    auto found = pad.find(id);
    return found != pad.end() && (front.keys & found->second) ? 1 : 0;
}

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw Failure{"cannot read " + path};
    // Stream buffer iterators take the bytes as they are, where formatted reading would skip white
    // space.
    return {std::istreambuf_iterator<char>(file), {}};
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary);
    file << bytes;
    // Flushing here brings a late write error, such as a full disk, to light; the destructor would
    // swallow it.
    if (!file.flush())
        throw Failure{"cannot write " + path};
}

// Builds a binary PPM from the last frame kept: a text header, then three bytes a pixel with the
// unused top byte dropped. The pixel 0x00112233 becomes the bytes 11 22 33 in hexadecimal.
std::string ppm() {
    std::string out =
        "P6\n" + std::to_string(front.width) + " " + std::to_string(front.height) + "\n255\n";
    for (std::uint32_t pixel : front.frame) {
        out += char(pixel >> 16 & 0xFF);
        out += char(pixel >> 8 & 0xFF);
        out += char(pixel & 0xFF);
    }
    return out;
}

int probe(int argc, char** argv) {
    if (argc < 2)
        throw Failure{"usage: libretro-probe CORE STEP..."};
    Library core(argv[1]);
    auto init = core.get<void()>("retro_init");
    auto setEnvironment = core.get<void(retro_environment_t)>("retro_set_environment");
    auto loadGame = core.get<bool(const retro_game_info*)>("retro_load_game");
    auto run = core.get<void()>("retro_run");
    auto serializeSize = core.get<size_t()>("retro_serialize_size");
    auto serialize = core.get<bool(void*, size_t)>("retro_serialize");
    auto unserialize = core.get<bool(const void*, size_t)>("retro_unserialize");
    auto reset = core.get<void()>("retro_reset");
    auto systemInfo = core.get<void(retro_system_info*)>("retro_get_system_info");
    auto avInfo = core.get<void(retro_system_av_info*)>("retro_get_system_av_info");

    front.newer = argc > 2 && std::string(argv[2]) == "--newer";
    if (core.get<unsigned()>("retro_api_version")() != RETRO_API_VERSION)
        throw Failure{"the core is of another libretro API version"};
    setEnvironment(environment);
    core.get<void(retro_video_refresh_t)>("retro_set_video_refresh")(videoRefresh);
    core.get<void(retro_audio_sample_batch_t)>("retro_set_audio_sample_batch")(audioBatch);
    core.get<void(retro_input_poll_t)>("retro_set_input_poll")(inputPoll);
    core.get<void(retro_input_state_t)>("retro_set_input_state")(inputState);
    init();

    int runAhead = 0;
    // A frame for the player, looked ahead of as run-ahead does when it is asked to.
    auto runFrame = [&] {
        run();
        if (runAhead == 0)
            return;
        int context = front.context;
        front.context = RETRO_SAVESTATE_CONTEXT_RUNAHEAD_SAME_INSTANCE;
        std::string state(serializeSize(), '\0');
        if (!serialize(state.data(), state.size()))
            throw Failure{"the core made no state for run-ahead"};
        front.unheard = true;
        for (int ahead = 0; ahead < runAhead; ++ahead)
            run();
        front.unheard = false;
        if (!unserialize(state.data(), state.size()))
            throw Failure{"the core did not load its state for run-ahead"};
        front.context = context;
    };

    bool started = false;
    std::string contentPath, content;
    frontend::KeyScript script;
    std::uint64_t scriptFrame = 0;
    auto start = [&] {
        if (started)
            return true;
        started = true;
        retro_game_info game{};
        if (!contentPath.empty()) {
            game.path = contentPath.c_str();
            game.data = content.data();
            game.size = content.size();
        }
        return loadGame(contentPath.empty() ? nullptr : &game);
    };
    for (int i = 2; i < argc; ++i) {
        std::string step = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw Failure{step + " needs a value"};
            return argv[++i];
        };
        if (step == "--option") {
            std::string pair = value();
            std::size_t equals = pair.find('=');
            front.options[pair.substr(0, equals)] = pair.substr(equals + 1);
            front.optionsChanged = started;
            // As a menu does when an option changes in it.
            if (front.updateDisplay)
                front.updateDisplay();
        } else if (step == "--context") {
            static const std::map<std::string, int> contexts{
                {"normal", RETRO_SAVESTATE_CONTEXT_NORMAL},
                {"same-instance", RETRO_SAVESTATE_CONTEXT_RUNAHEAD_SAME_INSTANCE},
                {"same-binary", RETRO_SAVESTATE_CONTEXT_RUNAHEAD_SAME_BINARY},
                {"netplay", RETRO_SAVESTATE_CONTEXT_ROLLBACK_NETPLAY}};
            auto found = contexts.find(value());
            if (found == contexts.end())
                throw Failure{"unknown context"};
            front.context = found->second;
        } else if (step == "--newer") {
            // Taken before the core was set up.
        } else if (step == "--content") {
            contentPath = value();
            content = readFile(contentPath);
        } else if (step == "--start" || step == "--run") {
            std::uint64_t count = step == "--run" ? std::stoull(value()) : 0;
            if (!start()) {
                std::cout << "refused" << std::endl;
                return 3;
            }
            for (std::uint64_t frame = 0; frame < count; ++frame) {
                front.keys = script.keysAt(scriptFrame++);
                runFrame();
            }
        } else if (step == "--run-ahead") {
            runAhead = std::stoi(value());
        } else if (step == "--time-run") {
            std::uint64_t count = std::stoull(value());
            start();
            auto before = std::chrono::steady_clock::now();
            for (std::uint64_t frame = 0; frame < count; ++frame) {
                front.keys = script.keysAt(scriptFrame++);
                run();
            }
            std::chrono::duration<double> took = std::chrono::steady_clock::now() - before;
            std::cout << "frames-per-second " << double(count) / took.count() << "\n";
        } else if (step == "--keys") {
            std::string text = value();
            if (text.starts_with("@"))
                text = readFile(text.substr(1));
            frontend::ParsedScript parsed = frontend::parseKeyScript(text);
            if (!parsed.script)
                throw Failure{"bad key script: " + parsed.error};
            script = *parsed.script;
            scriptFrame = 0;
        } else if (step == "--at") {
            scriptFrame = std::stoull(value());
        } else if (step == "--frame") {
            writeFile(value(), ppm());
        } else if (step == "--save") {
            // Not zeros: a frontend hands the core a buffer holding whatever it held before.
            std::string state(serializeSize(), '\xA5');
            if (!serialize(state.data(), state.size()))
                throw Failure{"the core made no save state"};
            writeFile(value(), state);
        } else if (step == "--load" || step == "--time-load") {
            std::string state = readFile(value());
            start();
            auto before = std::chrono::steady_clock::now();
            if (!unserialize(state.data(), state.size())) {
                std::cout << "refused" << std::endl;
                return 3;
            }
            std::chrono::duration<double> took = std::chrono::steady_clock::now() - before;
            if (step == "--time-load")
                std::cout << "load-seconds " << took.count() << "\n";
        } else if (step == "--time-loads") {
            std::size_t count = std::stoul(value());
            std::string state = readFile(value());
            start();
            for (std::size_t load = 0; load < count; ++load) {
                auto before = std::chrono::steady_clock::now();
                if (!unserialize(state.data(), state.size())) {
                    std::cout << "refused" << std::endl;
                    return 3;
                }
                std::chrono::duration<double> took = std::chrono::steady_clock::now() - before;
                std::cout << "load-seconds " << took.count() << "\n";
            }
        } else if (step == "--audio") {
            std::string bytes;
            for (std::int16_t sample : front.audio) {
                bytes += char(std::uint16_t(sample) & 0xFF);
                bytes += char(std::uint16_t(sample) >> 8);
            }
            writeFile(value(), bytes);
        } else if (step == "--reset") {
            reset();
        } else if (step == "--info") {
            start();
            retro_system_info system{};
            systemInfo(&system);
            retro_system_av_info av{};
            avInfo(&av);
            std::cout << "name " << system.library_name << "\nversion " << system.library_version
                      << "\nextensions " << system.valid_extensions << "\nfullpath "
                      << system.need_fullpath << "\nsize " << av.geometry.base_width << "x"
                      << av.geometry.base_height << "\nmax " << av.geometry.max_width << "x"
                      << av.geometry.max_height << "\nfps " << av.timing.fps << "\nrate "
                      << av.timing.sample_rate << "\naudio-frames " << front.audioFrames << "\n";
            for (const std::string& fact : front.facts)
                std::cout << fact << "\n";
            for (const auto& [key, shown] : front.shown)
                std::cout << (shown ? "shown " : "hidden ") << key << "\n";
        } else {
            throw Failure{"unknown step " + step};
        }
        if (front.shutdown)
            std::cout << "shutdown" << std::endl;
    }
    core.get<void()>("retro_unload_game")();
    core.get<void()>("retro_deinit")();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return probe(argc, argv);
    } catch (const Failure& failure) {
        std::cerr << "libretro-probe: " << failure.message << "\n";
        return 1;
    }
}
