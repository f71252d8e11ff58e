// The message panel: the last bumped item's description, word-wrapped for the 32-column
// console. Rows 0-3 of screenMessage hold the text as one run of 256 characters; row 4 stays
// zero and ends it.
#include <cstring>

#include "robot.h"

unsigned char screenMessage[MESSAGE_ROWS][MESSAGE_COLUMNS];

#define PANEL_CHARACTERS 256
#define PANEL_WIDTH 32
#define MAX_BREAKS 4

void showMessage(const char* message) {
    unsigned char* panel = &screenMessage[0][0];
    int linebreaks[MAX_BREAKS] = {0, 0, 0, 0};
    int rows = 0;

    // Longer text than the panel holds is cut to fit.
    int length = (int)strnlen(message, PANEL_CHARACTERS);
    for (int p = 0; p < PANEL_CHARACTERS; p++)
        panel[p] = ' ';
    if (length == 0)
        return;

    // A line breaks in front of the word that would take it to 32 columns or more.
    int idx = 0;
    int columnCount = 0;
    while (idx < length) {
        int lookahead = idx;
        do {
            lookahead++;
            columnCount++;
        } while (lookahead < length && message[lookahead] != ' ');
        if (columnCount >= PANEL_WIDTH) {
            if (rows == MAX_BREAKS) {
                length = idx; // no break left: the text ends in front of this word
                break;
            }
            linebreaks[rows++] = idx - 1;
            columnCount = lookahead - idx;
        }
        idx = lookahead;
    }

    memcpy(panel, message, (size_t)length);
    for (int r = 0; r < rows; r++)
        if (linebreaks[r] >= 0 && linebreaks[r] + 1 < length)
            panel[linebreaks[r] + 1] = '\n';
}
