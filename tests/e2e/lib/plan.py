#!/usr/bin/env python3
"""Plans taps for the headless driver from a state dump of a running level.

  plan.py solve DUMP [OUT]     steps that win the level: pick each front bird, tap the target branch
  plan.py tutorial DUMP [OUT]  steps that follow the level-0 tutorial's missions in order

Both print a JSON array of driver steps, or write it to OUT through a rename, so a game waiting on OUT
reads it whole. The board is read from the dump: the shown branches, their
slots in index order and the kind (Bird.m_name) of each slot's bird.
"""
import json
import sys

GROUP = 3
FLIGHT_WAIT = 1.3  # seconds for a picked bird to land before the next pick


def load(path):
    with open(path) as f:
        return json.load(f)["objects"]


def board(objects):
    """Shown branches as (branch path, [slot paths], [bird path or None]), in branch-index order."""
    by_path = index(objects)
    out = []
    for o in objects:
        br = o["components"].get("Branch")
        if not br or not o["activeInHierarchy"]:
            continue
        slots = [s["path"] for s in br["slots"]]
        birds = []
        for s in slots:
            ref = by_path[s]["components"]["landingSlot"]["activeBird"]
            # By id: the "#N" of a path shifts when a same-named bird before it is destroyed.
            birds.append("@%d" % ref["id"] if ref else None)
        out.append((br["branchIndex"], o["path"], slots, birds))
    out.sort()
    return [(p, s, b) for _, p, s, b in out], by_path


def kind(by_path, bird):
    return by_path[bird]["components"]["Bird"]["m_name"]


def index(objects):
    out = {o["path"]: o for o in objects}
    out.update({"@%d" % o["id"]: o for o in objects})
    return out


class Sim:
    """The move rules: the front bird of a branch flies to the free slot furthest back on another
    branch; a run of GROUP equal kinds flies away."""

    def __init__(self, objects):
        self.branches, self.by_path = board(objects)
        self.birds = [list(b) for _, _, b in self.branches]

    def copy(self):
        other = Sim.__new__(Sim)
        other.branches, other.by_path = self.branches, self.by_path
        other.birds = [list(row) for row in self.birds]
        return other

    def front(self, i):
        for j, b in enumerate(self.birds[i]):
            if b:
                return j
        return None

    def best_free(self, i):
        free = [j for j, b in enumerate(self.birds[i]) if b is None]
        return free[-1] if free else None

    def move(self, a, b):
        fa, fb = self.front(a), self.best_free(b)
        bird = self.birds[a][fa]
        self.birds[a][fa] = None
        self.birds[b][fb] = bird
        self.release(b)
        return bird

    def release(self, i):
        row = self.birds[i]
        run = []
        for j in range(len(row) + 1):
            b = row[j] if j < len(row) else None
            if b and run and kind(self.by_path, b) == kind(self.by_path, row[run[0]]):
                run.append(j)
                continue
            if len(run) >= GROUP:
                for r in run:
                    row[r] = None
            run = [j] if b else []

    def key(self):
        return tuple(tuple(kind(self.by_path, b) if b else "" for b in row) for row in self.birds)


def score(sim):
    """Lower is closer to a cleared board: birds left, plus every change of kind along a branch."""
    h = 0
    for row in sim.birds:
        kinds = [kind(sim.by_path, b) for b in row if b]
        h += len(kinds) + 2 * sum(1 for x, y in zip(kinds, kinds[1:]) if x != y)
    return h


def solve(objects):
    """Best first on the score, breaking ties by the number of moves so far."""
    import heapq
    import itertools
    start = Sim(objects)
    counter = itertools.count()
    heap = [(score(start), 0, next(counter), start, [])]
    seen = {start.key()}
    while heap:
        _, depth, _, sim, moves = heapq.heappop(heap)
        if all(b is None for row in sim.birds for b in row):
            break
        n = len(sim.birds)
        for a in range(n):
            if sim.front(a) is None:
                continue
            for b in range(n):
                if b == a or sim.best_free(b) is None:
                    continue
                nxt = sim.copy()
                bird = nxt.move(a, b)
                if nxt.key() in seen:
                    continue
                seen.add(nxt.key())
                heapq.heappush(heap, (score(nxt), depth + 1, next(counter), nxt, moves + [(bird, sim.branches[b][0])]))
    else:
        sys.exit("no solution found")
    steps = []
    for bird, branch in moves:
        steps += [{"tapObject": bird}, {"tapObject": branch}, {"wait": FLIGHT_WAIT}]
    return steps


def tutorial(objects):
    sim = Sim(objects)
    by_path = sim.by_path
    manager = next(o for o in objects if "tutorialManager" in o["components"])
    missions = [by_path[m["path"]]["components"]["tutorialMission"] for m in manager["components"]["tutorialManager"]["missions"]]
    slot_at = {}
    for i, (_, slots, _) in enumerate(sim.branches):
        for j, s in enumerate(slots):
            slot_at[s] = (i, j)
    branch_at = {p: i for i, (p, _, _) in enumerate(sim.branches)}
    steps, picked = [], None
    for m in missions:
        kind_ = m["m_mission"]
        if kind_ == "waitAndShowMessage":
            steps.append({"wait": 3.2})
        elif kind_ == "selectBird":
            i, j = slot_at[m["willSelectBirdSlot"]["path"]]
            picked = i
            steps += [{"tapObject": sim.birds[i][j]}, {"wait": 0.3}]
        else:
            b = branch_at[m["willSelectBranch"]["path"]]
            sim.move(picked, b)
            steps += [{"tapObject": m["willSelectBranch"]["path"]}, {"wait": FLIGHT_WAIT}]
    return steps


def select(objects, shots):
    sim = Sim(objects)
    kinds = sorted({kind(sim.by_path, b) for row in sim.birds for b in row if b})

    def front_of(k):
        for i in range(len(sim.birds)):
            f = sim.front(i)
            if f is not None and kind(sim.by_path, sim.birds[i][f]) == k:
                return i
        return None

    def birds_left(s):
        return sum(1 for row in s.birds for b in row if b)

    steps = []
    # Kinds already at a front first: the moves that bring the others there spend the free slots.
    for k in sorted(kinds, key=lambda k: front_of(k) is None):
        if front_of(k) is None:
            # The branch where a bird of this kind has the fewest birds before it.
            depth = {}
            for i, row in enumerate(sim.birds):
                ks = [kind(sim.by_path, b) for b in row if b]
                if k in ks:
                    depth[i] = ks.index(k)
            if not depth:
                sys.exit("no %s bird left to pick" % k)
            i = min(depth, key=depth.get)
            while front_of(k) != i:
                # Moved where it makes no group of three, so every kind stays on the board.
                targets = [b for b in range(len(sim.birds)) if b != i and sim.best_free(b) is not None]
                targets = [b for b in targets if (lambda t: (t.move(i, b), birds_left(t))[1])(sim.copy()) == birds_left(sim)]
                if not targets:
                    sys.exit("no free slot to bring a %s bird to the front" % k)
                bird = sim.move(i, targets[0])
                steps += [{"tapObject": bird}, {"tapObject": sim.branches[targets[0]][0]}, {"wait": FLIGHT_WAIT}]
        i = front_of(k)
        bird = sim.birds[i][sim.front(i)]
        outline = lambda on: {"expect": {"path": bird, "field": "Outline.enabled", "equals": on}}
        steps += [{"tapObject": bird}, {"wait": 0.5}, outline(True), {"screenshot": "%s-%s.png" % (shots, k)},
                  {"tapObject": bird}, {"wait": 0.3}, outline(False)]
    return steps


if __name__ == "__main__":
    import os
    mode, dump = sys.argv[1], sys.argv[2]
    objects = load(dump)
    if mode == "select":
        shots = sys.argv[3]
        del sys.argv[3]
        text = json.dumps(select(objects, shots), indent=1)
    else:
        text = json.dumps(solve(objects) if mode == "solve" else tutorial(objects), indent=1)
    if len(sys.argv) > 3:
        out = sys.argv[3]
        with open(out + ".tmp", "w") as f:
            f.write(text)
        os.replace(out + ".tmp", out)
    else:
        print(text)
