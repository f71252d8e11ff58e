// zovrantequimbles_libretro: the game as a libretro core, for RetroArch, GNOME Games and the
// other libretro frontends. Content is optional: none starts a fresh game, a recording (.keys)
// is played back from its clock line and then the player takes over.
#include <libretro.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/clock_setting.h"
#include "common/ds_keys.h"
#include "common/key_script.h"
#include "common/play_session.h"
#include "common/recording.h"
#include "common/sound_cues.h"
#include "libretro/core_game.h"
#include "libretro/core_options.h"
#include "libretro/core_sounds.h"
#include "libretro/picture.h"
#include "support/message_text.h"
#include "support/version.h"

namespace {

retro_environment_t environment;
retro_video_refresh_t showFrame;
retro_audio_sample_batch_t playAudio;
retro_input_poll_t pollInput;
retro_input_state_t inputState;
retro_log_printf_t logPrintf;

struct Core {
    libretro::CoreGame game;
    libretro::CoreSettings settings;
    std::optional<frontend::KeyScript> content;
    std::optional<host::ClockTime> contentClock;
    std::vector<std::uint32_t> frame;
    libretro::CoreSounds sounds;
    bool stopReported = false;
    bool started = false;     // a game is loaded
    std::string stateTrouble; // what was last told of states that are not whole
};
Core* core;

// The text goes in as an argument of %s, so a per cent sign in a path or an error message is
// printed as it is.
void say(retro_log_level level, const std::string& text) {
    if (logPrintf)
        logPrintf(level, "zovrantequimbles: %s\n", text.c_str());
    else
        std::fprintf(stderr, "zovrantequimbles: %s\n", text.c_str());
}

// On the frontend's screen, for a few seconds: what went wrong and why, where the player looks.
void show(const std::string& text, retro_log_level level = RETRO_LOG_ERROR) {
    std::string line = support::oneLine(text);
    unsigned version = 0;
    if (environment(RETRO_ENVIRONMENT_GET_MESSAGE_INTERFACE_VERSION, &version) && version >= 1) {
        retro_message_ext message{line.c_str(),
                                  6000,
                                  3,
                                  level,
                                  RETRO_MESSAGE_TARGET_OSD,
                                  RETRO_MESSAGE_TYPE_NOTIFICATION,
                                  -1};
        if (environment(RETRO_ENVIRONMENT_SET_MESSAGE_EXT, &message))
            return;
    }
    retro_message message{line.c_str(), 360};
    environment(RETRO_ENVIRONMENT_SET_MESSAGE, &message);
}

std::optional<std::string> variableValue(const std::string& key) {
    retro_variable variable{key.c_str(), nullptr};
    if (environment(RETRO_ENVIRONMENT_GET_VARIABLE, &variable) && variable.value)
        return std::string(variable.value);
    return std::nullopt;
}

// The fixed time's hour, minute and second are listed only while the clock is fixed. Called by
// the frontend when an option changes in its menu; true if what is shown changed.
std::vector<libretro::OptionShown> optionsTold; // what the frontend was last told to show

bool updateOptionDisplay() {
    std::vector<libretro::OptionShown>& told = optionsTold;
    std::vector<libretro::OptionShown> shown = libretro::optionsShown(variableValue);
    bool changed = false;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (i < told.size() && told[i].shown == shown[i].shown)
            continue;
        retro_core_option_display display{shown[i].key.c_str(), shown[i].shown};
        environment(RETRO_ENVIRONMENT_SET_CORE_OPTIONS_DISPLAY, &display);
        changed = true;
    }
    told = shown;
    return changed;
}

// Core options v2 (a category and a line of help for each option) where the frontend takes
// them; libretro's plain variables ("label; first|second|...") elsewhere.
void declareOptions() {
    unsigned version = 0;
    if (environment(RETRO_ENVIRONMENT_GET_CORE_OPTIONS_VERSION, &version) && version >= 2) {
        static std::vector<retro_core_option_v2_category> categories;
        static std::vector<retro_core_option_v2_definition> definitions;
        categories.clear();
        definitions.clear();
        for (const libretro::OptionCategory& category : libretro::optionCategories())
            categories.push_back(
                {category.key.c_str(), category.label.c_str(), category.info.c_str()});
        categories.push_back({nullptr, nullptr, nullptr});
        for (const libretro::CoreOption& option : libretro::coreOptions()) {
            retro_core_option_v2_definition definition{};
            definition.key = option.key.c_str();
            definition.desc = option.label.c_str();
            definition.info = option.info.c_str();
            definition.category_key = option.category.c_str();
            for (std::size_t i = 0; i < option.values.size(); ++i)
                definition.values[i] = {option.values[i].c_str(), nullptr};
            definition.default_value = option.values[0].c_str();
            definitions.push_back(definition);
        }
        definitions.push_back({});
        static retro_core_options_v2 options;
        options = {categories.data(), definitions.data()};
        if (environment(RETRO_ENVIRONMENT_SET_CORE_OPTIONS_V2, &options))
            return;
    }
    static std::vector<std::string> texts;
    static std::vector<retro_variable> variables;
    texts.clear();
    variables.clear();
    for (const libretro::CoreOption& option : libretro::coreOptions()) {
        std::string text = option.label + "; ";
        for (std::size_t i = 0; i < option.values.size(); ++i)
            text += (i ? "|" : "") + option.values[i];
        texts.push_back(text);
    }
    for (std::size_t i = 0; i < texts.size(); ++i)
        variables.push_back({libretro::coreOptions()[i].key.c_str(), texts[i].c_str()});
    variables.push_back({nullptr, nullptr});
    environment(RETRO_ENVIRONMENT_SET_VARIABLES, variables.data());
}

libretro::CoreSettings readSettings() {
    return libretro::readSettings(variableValue);
}

host::ClockTime powerOnClock() {
    return frontend::powerOnClock(core->settings.clock, core->contentClock,
                                  frontend::ClockRule::recordingFirst);
}

void beginGame() {
    core->game.begin(powerOnClock(), core->content ? *core->content : frontend::KeyScript{},
                     core->settings.repeat);
    core->stopReported = false;
    core->stateTrouble.clear();
    core->sounds.begun();
}

retro_game_geometry geometry() {
    libretro::FrameSize size = libretro::frameSize(core->settings.layout);
    // The largest size covers every layout from the start, because SET_GEOMETRY can change the
    // picture's size later but not raise the maximum.
    libretro::FrameSize largest = libretro::largestFrameSize();
    return {size.width, size.height, largest.width, largest.height,
            float(size.width) / float(size.height)};
}

void takeNewSettings() {
    bool updated = false;
    if (!environment(RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE, &updated) || !updated)
        return;
    libretro::Layout layout = core->settings.layout;
    core->settings = readSettings();
    core->game.setRepeat(core->settings.repeat);
    core->sounds.setEnabled(core->settings.sounds);
    updateOptionDisplay();
    if (core->settings.layout != layout) {
        // The whole of the av info, so that the frontend sizes its window to the new shape too;
        // the geometry alone where it does not take that.
        retro_system_av_info changed{};
        retro_get_system_av_info(&changed);
        if (!environment(RETRO_ENVIRONMENT_SET_SYSTEM_AV_INFO, &changed))
            environment(RETRO_ENVIRONMENT_SET_GEOMETRY, &changed.geometry);
    }
}

// Builds the DS key mask from the first port's RetroPad, one query a button. Buttons missing from
// the table, such as X and Y, are ignored. pollInput() must have run first for the answers to be
// this frame's.
std::uint16_t retroPadKeys() {
    static constexpr struct {
        unsigned id;
        std::uint16_t key;
    } pad[] = {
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
    std::uint16_t keys = 0;
    for (const auto& each : pad)
        if (inputState(0, RETRO_DEVICE_JOYPAD, 0, each.id))
            keys |= each.key;
    return keys;
}

// The frame's samples: its cues while the sounds option is on, else silence.
void sendSound() {
    std::span<const std::int16_t> samples = core->sounds.output(host::framesCompleted());
    if (playAudio)
        playAudio(samples.data(), samples.size() / frontend::soundChannels);
}

// The content's recording, or why it cannot be played.
support::Result<void> loadContent(const retro_game_info* game) {
    std::string text;
    std::string name = game->path ? game->path : "the recording";
    if (game->data) {
        text.assign(static_cast<const char*>(game->data), game->size);
        frontend::ParsedScript parsed = frontend::parseKeyScript(text);
        if (!parsed.script)
            return support::failure(parsed.error + "; line " + std::to_string(parsed.errorLine) +
                                    " of '" + name + "'");
        core->content = std::move(parsed.script);
        core->contentClock = parsed.clock;
        return {};
    }
    support::Result<frontend::LoadedScript> loaded = frontend::loadKeyScriptFile(name, "recording");
    if (!loaded)
        return loaded.failure();
    core->content = std::move(loaded->script);
    core->contentClock = loaded->clock;
    return {};
}

// The list ends at the entry with a null description. It is static, so the pointers given to the
// frontend stay good after the call.
void declareInputs() {
    static const retro_input_descriptor descriptors[] = {
        {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_LEFT, "Left"},
        {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_UP, "Up"},
        {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_DOWN, "Down"},
        {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_RIGHT, "Right"},
        {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_A, "A"},
        {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_B, "B"},
        {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_L, "L"},
        {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_R, "R"},
        {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_SELECT, "Select"},
        {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_START, "Start"},
        {0, 0, 0, 0, nullptr},
    };
    environment(RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS,
                const_cast<retro_input_descriptor*>(descriptors));
}

// Which kind of state the frontend asks for: one for this instance only (run-ahead in the same
// instance) is the game copied whole and nothing else; any other also holds the game's
// recording, for another process, machine or version.
bool instantWanted() {
    int context = RETRO_SAVESTATE_CONTEXT_NORMAL;
    return environment(RETRO_ENVIRONMENT_GET_SAVESTATE_CONTEXT, &context) &&
           context == RETRO_SAVESTATE_CONTEXT_RUNAHEAD_SAME_INSTANCE;
}

// What keeps states from being whole, told once as it begins rather than at every state
// rewind and run-ahead make; empty while nothing does.
void tellStateTrouble(const std::string& trouble) {
    if (trouble == core->stateTrouble)
        return;
    core->stateTrouble = trouble;
    if (!trouble.empty()) {
        say(RETRO_LOG_WARN, trouble);
        show(trouble, RETRO_LOG_WARN);
    }
}

// Every state of a kind is the same size all along a session, as rewinding sizes its buffer
// once and run-ahead keeps its states.
std::size_t stateSize(bool instant) {
    return instant ? libretro::CoreGame::instantSize() : libretro::CoreGame::stateSize();
}

} // namespace

RETRO_API unsigned retro_api_version() {
    return RETRO_API_VERSION;
}

RETRO_API void retro_set_environment(retro_environment_t callback) {
    environment = callback;
    bool noContent = true;
    environment(RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME, &noContent);
    declareOptions();
    optionsTold.clear();
    retro_core_options_update_display_callback display{updateOptionDisplay};
    environment(RETRO_ENVIRONMENT_SET_CORE_OPTIONS_UPDATE_DISPLAY_CALLBACK, &display);
    retro_log_callback log{};
    logPrintf = environment(RETRO_ENVIRONMENT_GET_LOG_INTERFACE, &log) ? log.log : nullptr;
}

RETRO_API void retro_set_video_refresh(retro_video_refresh_t callback) {
    showFrame = callback;
}
// Left empty, as the sound goes out through the batch callback.
RETRO_API void retro_set_audio_sample(retro_audio_sample_t) {}
RETRO_API void retro_set_audio_sample_batch(retro_audio_sample_batch_t callback) {
    playAudio = callback;
}
RETRO_API void retro_set_input_poll(retro_input_poll_t callback) {
    pollInput = callback;
}
RETRO_API void retro_set_input_state(retro_input_state_t callback) {
    inputState = callback;
}

RETRO_API void retro_init() {
    core = new Core;
}

RETRO_API void retro_deinit() {
    // Deleting the Core also ends a game still running, since the session's destructor stops its
    // thread.
    delete core;
    core = nullptr;
}

RETRO_API void retro_get_system_info(retro_system_info* info) {
    *info = {};
    info->library_name = "zovrantequimbles";
    info->library_version = ZQ_VERSION;
    info->valid_extensions = "keys";
    // The frontend may hand the recording over in memory; loadContent() takes a bare path as well.
    info->need_fullpath = false;
    info->block_extract = false;
}

RETRO_API void retro_get_system_av_info(retro_system_av_info* info) {
    *info = {};
    info->geometry = geometry();
    info->timing.fps = host::framesPerSecond;
    info->timing.sample_rate = frontend::soundRate;
}

RETRO_API void retro_set_controller_port_device(unsigned, unsigned) {}

RETRO_API bool retro_load_game(const retro_game_info* game) {
    retro_pixel_format format = RETRO_PIXEL_FORMAT_XRGB8888;
    if (!environment(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format)) {
        say(RETRO_LOG_ERROR, "the frontend does not take XRGB8888 pictures");
        return false;
    }
    declareInputs();
    core->settings = readSettings();
    core->sounds.setEnabled(core->settings.sounds);
    core->content.reset();
    core->contentClock.reset();
    if (game && (game->data || game->path)) {
        if (support::Result<void> loaded = loadContent(game); !loaded) {
            say(RETRO_LOG_ERROR, "bad recording: " + loaded.error());
            show("This recording cannot be played: " + loaded.error());
            return false;
        }
    }
    updateOptionDisplay();
    beginGame();
    core->started = true;
    return true;
}

RETRO_API bool retro_load_game_special(unsigned, const retro_game_info*, size_t) {
    return false;
}

RETRO_API void retro_unload_game() {
    core->started = false;
    core->game.end();
}

RETRO_API void retro_reset() {
    if (core->started)
        beginGame();
}

RETRO_API void retro_run() {
    if (!core->started)
        return; // no game loaded: nothing to run
    takeNewSettings();
    pollInput();
    std::uint16_t keys = retroPadKeys();
    core->game.runFrame(keys);
    core->sounds.frameRun(host::framesCompleted(), keys);
    if (core->game.modelStop() && !core->stopReported) {
        core->stopReported = true;
        say(RETRO_LOG_ERROR, frontend::modelStopReport(*core->game.modelStop()));
        show("The game stopped: the DS model met something it does not implement.");
        environment(RETRO_ENVIRONMENT_SHUTDOWN, nullptr);
    }
    libretro::drawFrame(host::displayedScreens(), core->settings.layout, core->frame);
    libretro::FrameSize size = libretro::frameSize(core->settings.layout);
    showFrame(core->frame.data(), size.width, size.height, size.width * sizeof(std::uint32_t));
    sendSound();
}

RETRO_API size_t retro_serialize_size() {
    return core->started ? stateSize(instantWanted()) : 0;
}

RETRO_API bool retro_serialize(void* data, size_t size) {
    bool instant = instantWanted();
    if (!core->started || size < stateSize(instant))
        return false;
    // Straight into the frontend's buffer: rewind asks for a state every frame.
    char* out = static_cast<char*>(data);
    support::Result<void> saved =
        instant ? core->game.saveInstantInto(out) : core->game.saveStateInto(out, size);
    if (!saved) {
        tellStateTrouble("No save state can be made here: " + saved.error());
        return false;
    }
    if (instant)
        std::memset(out + stateSize(true), 0, size - stateSize(true));
    else
        tellStateTrouble(core->game.stateTrouble());
    return true;
}

RETRO_API bool retro_unserialize(const void* data, size_t size) {
    std::string_view bytes(static_cast<const char*>(data), size);
    if (support::Result<void> loaded = bytes.starts_with("ZQNOW\n")
                                           ? core->game.loadInstant(bytes, instantWanted())
                                           : core->game.loadState(bytes);
        !loaded) {
        say(RETRO_LOG_ERROR, "cannot load the save state: " + loaded.error());
        show("The save state was not loaded: " + loaded.error());
        return false;
    }
    say(RETRO_LOG_DEBUG, core->game.lastLoadInstant() ? "state loaded from the game's copy"
                                                      : "state loaded by replay");
    core->stopReported = false;
    core->sounds.stateLoaded(host::framesCompleted(),
                             core->game.lastLoadInstant() && instantWanted());
    return true;
}

RETRO_API void retro_cheat_reset() {}
RETRO_API void retro_cheat_set(unsigned, bool, const char*) {}

RETRO_API unsigned retro_get_region() {
    return RETRO_REGION_NTSC;
}

// Null here and a size of 0 below say that the core offers no memory of the game's to read or to
// save.
RETRO_API void* retro_get_memory_data(unsigned) {
    return nullptr;
}

RETRO_API size_t retro_get_memory_size(unsigned) {
    return 0;
}
