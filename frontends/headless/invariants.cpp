/*
 * Reads the game's globals and puts into words the first rule they break. Each check looks at one
 * part of the model and returns a text or nothing; worldViolation runs them in turn and stops at
 * the first text, and brokenRuleAt adds the frame number. The checks change nothing, so they can
 * run between passes without affecting play. Values are tested for range before they serve as an
 * index, so a damaged model yields a message instead of a read outside an array.
 */
#include "headless/invariants.h"

#include <array>

#include "messages/messages.h"
#include "robot/robot.h"

namespace headless {

namespace {

using Violation = std::optional<std::string>;

// One past the last item's code. The checks use it both as the end of the codes and as the number
// of cells that must be taken, which agree only while codes run from 0 without a gap.
constexpr int occupiedCells = CELL_ITEM(NUM_BOGUS);
constexpr int lastColour = FIRST_COLOR + OBJECT_COLORS - 1;

std::string range(int first, int last) {
    return std::to_string(first) + "-" + std::to_string(last);
}

std::string cell(int x, int y) {
    return std::to_string(x) + "," + std::to_string(y);
}

std::string nameOfCode(int code) {
    if (code == CELL_ROBOT)
        return "the robot";
    if (code == CELL_KITTEN)
        return "the kitten";
    return "item " + std::to_string(code - CELL_ITEM(0));
}

// Expects a code from 0 up to but not including occupiedCells: whatever is neither robot nor
// kitten becomes an item index with no further test. The reference is to the live global, not a
// copy.
const object& objectOfCode(int code) {
    if (code == CELL_ROBOT)
        return robot;
    if (code == CELL_KITTEN)
        return kitten;
    return bogus[code - CELL_ITEM(0)];
}

bool sameObject(const object& a, const object& b) {
    return a.x == b.x && a.y == b.y && a.color == b.color && a.character == b.character &&
           a.moveProgress == b.moveProgress;
}

// Every cell empty or holding one of the codes of robot, kitten and items, each on one cell.
Violation checkGrid() {
    // Counts how often each code occurs, starting from zero.
    std::array<int, occupiedCells> seen{};
    int occupied = 0;
    for (int x = 0; x < FIELD_WIDTH; ++x) {
        for (int y = 0; y < FIELD_HEIGHT; ++y) {
            int code = screen[x][y];
            if (code == CELL_EMPTY)
                continue;
            // Must come before the count below, where the code is an index into seen.
            if (code < CELL_ROBOT || code >= occupiedCells)
                return "grid cell " + cell(x, y) + " holds code " + std::to_string(code) +
                       ", not " + std::to_string(CELL_EMPTY) + " or " +
                       range(CELL_ROBOT, occupiedCells - 1);
            ++occupied;
            ++seen[std::size_t(code)];
        }
    }
    // A wrong total is reported first. Once the total is right, a code found twice means that
    // another is missing, and the loop below names whichever has the lower code.
    if (occupied != occupiedCells)
        return "grid has " + std::to_string(occupied) + " occupied cells, expected " +
               std::to_string(occupiedCells);
    for (int code = 0; code < occupiedCells; ++code)
        if (seen[std::size_t(code)] != 1)
            return "grid holds code " + std::to_string(code) + " (" + nameOfCode(code) + ") on " +
                   std::to_string(seen[std::size_t(code)]) + " cells, expected 1";
    return std::nullopt;
}

// Each object stands on the field, on the cell holding its code.
Violation checkPositions() {
    for (int code = 0; code < occupiedCells; ++code) {
        const object& thing = objectOfCode(code);
        // The position is used as an index into screen just below, so it has to be on the field
        // first.
        if (thing.x < 0 || thing.x >= FIELD_WIDTH || thing.y < 0 || thing.y >= FIELD_HEIGHT)
            return nameOfCode(code) + " is at " + cell(thing.x, thing.y) + ", off the field";
        // Catches a move that updated the object but not the grid, or the grid but not the object.
        if (screen[thing.x][thing.y] != code)
            return nameOfCode(code) + " is at " + cell(thing.x, thing.y) + " but that cell holds " +
                   std::to_string(screen[thing.x][thing.y]) + ", not its code " +
                   std::to_string(code);
    }
    return std::nullopt;
}

// The robot must have exactly its own glyph and colour, while the kitten and the items may have
// any from a range but not the robot's glyph.
Violation checkLooks() {
    if (robot.character != ROBOT_GLYPH || robot.color != ROBOT_COLOR)
        return "the robot has glyph " + std::to_string(robot.character) + " and colour " +
               std::to_string(robot.color) + ", expected " + std::to_string(ROBOT_GLYPH) + " and " +
               std::to_string(ROBOT_COLOR);
    // Starting at the kitten's code skips the robot, which relies on the robot's code being the
    // only lower one.
    for (int code = CELL_KITTEN; code < occupiedCells; ++code) {
        const object& thing = objectOfCode(code);
        // The kitten and the items draw from ranges that start alike but may differ in length; the
        // result is the last allowed glyph itself.
        int lastGlyph = FIRST_GLYPH + (code == CELL_KITTEN ? KITTEN_GLYPHS : ITEM_GLYPHS) - 1;
        // Tested apart from the range, since the robot's glyph would pass the next test if it lay
        // inside.
        if (thing.character == ROBOT_GLYPH)
            return nameOfCode(code) + " has the robot's glyph " + std::to_string(ROBOT_GLYPH);
        if (thing.character < FIRST_GLYPH || thing.character > lastGlyph)
            return nameOfCode(code) + " has glyph " + std::to_string(thing.character) +
                   ", outside " + range(FIRST_GLYPH, lastGlyph);
        if (thing.color < FIRST_COLOR || thing.color > lastColour)
            return nameOfCode(code) + " has colour " + std::to_string(thing.color) + ", outside " +
                   range(FIRST_COLOR, lastColour);
    }
    return std::nullopt;
}

// Twenty different descriptions, and used_messages marking exactly those.
Violation checkDescriptions() {
    // Maps a description to the item that uses it. The mark for unused is -1 because 0 is a valid
    // item.
    std::array<int, MESSAGE_SLOTS> owner;
    owner.fill(-1);
    for (int k = 0; k < NUM_BOGUS; ++k) {
        int message = bogus_messages[k];
        if (message < 0 || message >= messageCount)
            return "item " + std::to_string(k) + " has description " + std::to_string(message) +
                   ", outside " + range(0, messageCount - 1);
        // If items 4 and 9 both have description 57, owner[57] is already 4 when k reaches 9, and
        // the text names both.
        if (owner[std::size_t(message)] >= 0)
            return "items " + std::to_string(owner[std::size_t(message)]) + " and " +
                   std::to_string(k) + " share description " + std::to_string(message);
        owner[std::size_t(message)] = k;
    }
    // Goes through all slots, also those from messageCount on, so a stray mark there is found too.
    // A used slot must hold exactly 1, not just something nonzero.
    for (int m = 0; m < MESSAGE_SLOTS; ++m) {
        int expected = owner[std::size_t(m)] >= 0 ? 1 : 0;
        if (used_messages[m] != expected)
            return "used_messages[" + std::to_string(m) + "] is " +
                   std::to_string(used_messages[m]) + ", expected " + std::to_string(expected);
    }
    return std::nullopt;
}

// The slots past the twenty items stay as objectsInit left them.
Violation checkSpareSlots() {
    // The empty object is checked first because the slots below are compared with it: if it had
    // changed along with them, they would still match.
    if (empty.x != -1 || empty.y != -1 || empty.color != 0 || empty.character != ' ' ||
        empty.moveProgress != 0)
        return std::string("the empty object is not at -1,-1 with colour 0 and glyph 32");
    for (int k = NUM_BOGUS; k < MESSAGE_SLOTS; ++k) {
        if (!sameObject(bogus[k], empty))
            return "bogus[" + std::to_string(k) + "] is not the empty object";
        if (bogus_messages[k] != 0)
            return "bogus_messages[" + std::to_string(k) + "] is " +
                   std::to_string(bogus_messages[k]) + ", expected 0";
    }
    return std::nullopt;
}

// The end row stays zero, so that the panel's text ends before it.
Violation checkPanel() {
    for (int column = 0; column < MESSAGE_COLUMNS; ++column)
        if (screenMessage[MESSAGE_END_ROW][column] != 0)
            return "screenMessage row " + std::to_string(MESSAGE_END_ROW) + " column " +
                   std::to_string(column) + " is " +
                   std::to_string(screenMessage[MESSAGE_END_ROW][column]) + ", expected 0";
    return std::nullopt;
}

} // namespace

std::optional<std::string> worldViolation() {
    // The order decides only which of several broken rules is reported. A new check needs the same
    // signature, as the type of the list is deduced from its entries.
    for (auto check :
         {checkGrid, checkPositions, checkLooks, checkDescriptions, checkSpareSlots, checkPanel})
        if (Violation violation = check())
            return violation;
    return std::nullopt;
}

std::optional<std::string> brokenRuleAt(std::uint64_t frame) {
    if (Violation violation = worldViolation())
        return "broken rule at frame " + std::to_string(frame) + ": " + *violation;
    return std::nullopt;
}

} // namespace headless
