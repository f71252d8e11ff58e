// What each thing the host model charges costs on the DS, in ticks of the 33.513982 MHz bus
// clock (2,130 to a line). Measured by bench/ds/measure_costs.py: the cost probe
// (bench/ds/cost_probe.cpp) runs the game's own routines and services on the ARM9 of
// melonDS 1.1's interpreter, which models the ARM9's caches and bus timings, and times each
// with the cascaded hardware timers, the smallest of four runs, less two timer reads with
// nothing between. Each figure below is one such measurement, or the difference of two where
// the note says so. The DS build starts every loop on a cache line, so a routine costs the
// same in every program it is linked into. The kinds, their unit and the charging are in
// ds_access.h, where the services that charge them look.
#include "ds_access.h"

namespace host {

namespace {

constexpr std::uint32_t ticks(double busTicks) {
    return std::uint32_t(busTicks * costUnitsPerTick + 0.5);
}

struct Table {
    std::uint32_t costs[costKinds];
};

constexpr Table table = [] {
    Table table{};
    auto set = [&](Cost what, double busTicks) {
        table.costs[std::size_t(what)] = ticks(busTicks);
    };
    set(Cost::fill, 425994);                 // pgFillvram(0)
    set(Cost::printCall, 20);                // pgPrint of ""
    set(Cost::glyph1x, (16086.0 - 20) / 32); // pgPrint of 32 spaces, less the call
    set(Cost::glyph2x, (19214.0 - 20) / 16); // pgPrint2 of 16 spaces, less the call
    set(Cost::glyph4x, (53486.0 - 20) / 8);  // pgPrint4 of 8 spaces, less the call
    // pgPrint of 32 of the glyph with most pixels set (34 of them), less 32 spaces; the same
    // at 2x and 4x within 0.5.
    set(Cost::glyphPixel, (19894.0 - 16086) / (32 * 34));
    set(Cost::lineCall, 41);                   // pgPutLine of one pixel
    set(Cost::linePixel, (3233.0 - 41) / 255); // of 256 pixels, less one
    set(Cost::iprintfCall, 519);               // iprintf("%s", "")
    // iprintf("\033[01;00H"), less iprintf of nothing: 8 bytes that put nothing on the map.
    set(Cost::consoleByte, (572.0 - 519) / 8);
    // iprintf("\033[01;00H%s") of 64 letters, less the same of none: 64 bytes, 64 characters,
    // over cells that already hold them, as play prints its panel again every pass (over
    // other letters, iprintf("%s") less the call: 64.3 a character, not 65.4).
    set(Cost::consoleCharacter, 4186.0 / 64 - (572.0 - 519) / 8);
    // iprintf("\033[2J"), less the call and its four bytes.
    set(Cost::consoleClear, 5510 - 519 - 4 * (572.0 - 519) / 8);
    // iprintf("\033[23;00H\n"), less the same without the line feed, less its byte.
    set(Cost::consoleScroll, 4412 - (572.0 - 519) / 8);
    set(Cost::consoleInit, 32898); // consoleInitDefault on sub background 0
    set(Cost::sprintfCall, 453);   // sprintf(out, "%c", 'k')
    set(Cost::randCall, 31);
    // dmaCopy of 49,152 bytes from main RAM into sub background VRAM, the data cache over the
    // source written back first, per halfword.
    set(Cost::dmaHalfword, 57943.0 / 24576);
    return table;
}();

} // namespace

// Constant-initialised, so that no charge can come before it.
const std::uint32_t costTable[costKinds] = {
    table.costs[0],  table.costs[1],  table.costs[2],  table.costs[3],  table.costs[4],
    table.costs[5],  table.costs[6],  table.costs[7],  table.costs[8],  table.costs[9],
    table.costs[10], table.costs[11], table.costs[12], table.costs[13], table.costs[14],
    table.costs[15], table.costs[16]};
static_assert(costKinds == 17, "a new kind of cost needs its place above");

} // namespace host
