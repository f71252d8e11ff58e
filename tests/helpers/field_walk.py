"""Walks on the game's field for the end-to-end tests: the shortest way around the items.

Cells are (x, y) in the field's 32 x 23 cells; a walk is a list of direction names
(up, down, left, right). The runner's --state gives the robot's, kitten's and items' cells.
"""
import collections

FIELD_WIDTH, FIELD_HEIGHT = 32, 23
MOVES = {"up": (0, -1), "down": (0, 1), "left": (-1, 0), "right": (1, 0)}


def inside(cell):
    return 0 <= cell[0] < FIELD_WIDTH and 0 <= cell[1] < FIELD_HEIGHT


def shortest_walk(start, goal, blocked):
    """Direction names from start to goal over cells not in blocked, or None."""
    previous = {start: None}
    queue = collections.deque([start])
    while queue:
        cell = queue.popleft()
        if cell == goal:
            walk = []
            while previous[cell] is not None:
                cell, step = previous[cell]
                walk.append(step)
            return walk[::-1]
        for name, (dx, dy) in MOVES.items():
            near = (cell[0] + dx, cell[1] + dy)
            if inside(near) and near not in blocked and near not in previous:
                previous[near] = (cell, name)
                queue.append(near)
    return None


def walk_to_bump(start, target, blocked):
    """The shortest walk to a cell beside target and the step into it, with that cell."""
    best = None
    for name, (dx, dy) in MOVES.items():
        beside = (target[0] - dx, target[1] - dy)
        if not inside(beside) or beside in blocked:
            continue
        walk = shortest_walk(start, beside, blocked)
        if walk is not None and (best is None or len(walk) + 1 < len(best[0])):
            best = (walk + [name], beside)
    return best
