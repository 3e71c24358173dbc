/*
 * Works out landing places on plain integer boards, so a failed draw costs nothing but a copy. The
 * plan method repeats random attempts until one places every kind, then falls back to a fixed
 * scan. Both paths use the same candidate test and write each placement to their own board copy,
 * so later kinds see earlier ones. The validity check replays a finished plan independently of how
 * it was made.
 */
#include "puzzle/slotPlanner.h"

#include "platform/core/Random.h"

// On a branch holding free, free, 2, slot 1 takes kind 5 but not kind 2, and slot 0 takes nothing
// because the slot behind it is still free.
bool slotPlanner::candidate(const std::vector<int>& branch, int slot, int kind) {
    if (branch[size_t(slot)] != kFree) return false;
    if (slot + 1 == int(branch.size())) return true;
    int behind = branch[size_t(slot) + 1];
    return behind != kFree && behind != kind;
}

bool slotPlanner::randomAttempt(std::vector<std::vector<int>> board, const std::vector<int>& kinds,
                                std::vector<Placement>& out) {
    out.clear();
    std::vector<Placement> backs, behindOther;
    for (int kind : kinds) {
        backs.clear();
        behindOther.clear();
        // Free slots in board order; back slots first, then slots in front of another kind.
        for (int b = 0; b < int(board.size()); ++b)
            for (int i = 0; i < int(board[size_t(b)].size()); ++i) {
                if (!candidate(board[size_t(b)], i, kind)) continue;
                (i + 1 == int(board[size_t(b)].size()) ? backs : behindOther).push_back({b, i});
            }
        backs.insert(backs.end(), behindOther.begin(), behindOther.end());
        // One kind without a place fails the whole attempt; the partial list in out is cleared by
        // the next attempt or by the fallback.
        if (backs.empty()) return false;
        Placement p = backs[size_t(engine::Random::Range(0, int(backs.size())))];
        board[size_t(p.branch)][size_t(p.slot)] = kind;
        out.push_back(p);
    }
    return true;
}

// With two empty branches of three slots and kinds 1, 2, 1, 2, the first three go to slots 2, 1
// and 0 of branch 0 and the last to slot 2 of branch 1.
void slotPlanner::deterministic(std::vector<std::vector<int>> board, const std::vector<int>& kinds,
                                std::vector<Placement>& out) {
    out.clear();
    for (int kind : kinds) {
        Placement chosen;
        // The front-most free slot of the first branch that takes this kind; the generated kind lists
        // never repeat a kind twice in a row, so this fills branch after branch from the back.
        for (int b = 0; b < int(board.size()) && chosen.branch < 0; ++b)
            for (int i = int(board[size_t(b)].size()) - 1; i >= 0; --i)
                if (candidate(board[size_t(b)], i, kind)) {
                    chosen = {b, i};
                    break;
                }
        if (chosen.branch >= 0) board[size_t(chosen.branch)][size_t(chosen.slot)] = kind;
        // A kind without a place is still recorded, as -1, so placements stay in step with kinds.
        out.push_back(chosen);
    }
}

slotPlanner::Plan slotPlanner::plan(const std::vector<std::vector<int>>& board, const std::vector<int>& kinds,
                                    int maxAttempts) {
    Plan p;
    // The successful attempt is counted too, and a limit of 0 goes straight to the fallback.
    while (p.attempts < maxAttempts) {
        ++p.attempts;
        if (randomAttempt(board, kinds, p.placements)) return p;
    }
    p.fallback = true;
    deterministic(board, kinds, p.placements);
    return p;
}

bool slotPlanner::isValid(const std::vector<std::vector<int>>& board, const std::vector<int>& kinds,
                          const Plan& p) {
    if (p.placements.size() != kinds.size()) return false;
    auto b = board;
    for (size_t n = 0; n < kinds.size(); ++n) {
        const Placement& pl = p.placements[n];
        if (pl.branch < 0 || pl.branch >= int(b.size()) || pl.slot < 0 ||
            pl.slot >= int(b[size_t(pl.branch)].size()))
            return false;
        // Earlier placements are already written to the copy, so a slot used twice is caught here.
        if (b[size_t(pl.branch)][size_t(pl.slot)] != kFree) return false;
        b[size_t(pl.branch)][size_t(pl.slot)] = kinds[n];
    }
    // The final board is scanned from the front, birds that were there before included: 2, free, 3
    // fails as a gap and free, 2, 2 fails as equal neighbours.
    for (auto& branch : b) {
        bool seenBird = false;
        for (size_t i = 0; i < branch.size(); ++i) {
            if (branch[i] != kFree)
                seenBird = true;
            else if (seenBird)
                return false;  // a gap behind a bird
            if (i > 0 && branch[i] != kFree && branch[i] == branch[i - 1]) return false;
        }
    }
    return true;
}
