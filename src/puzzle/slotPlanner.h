#pragma once
// Plans where the birds of a generated level land before any bird is created. Every bird goes to a
// free slot whose slot behind is either absent (the back slot) or holds a bird of another kind, so
// branches fill from the back and no two birds of one kind start side by side. A random draw can
// paint itself into a corner on short branches; the plan is then drawn again, and after a bounded
// number of attempts a deterministic plan is used that always exists when consecutive kinds differ.
#include <vector>

class slotPlanner {
  public:
    static constexpr int kFree = -1;
    static constexpr int kMaxAttempts = 64;

    struct Placement {
        int branch = -1;  // position in the branch list
        int slot = -1;    // slot index on that branch, 0 the front
    };
    struct Plan {
        std::vector<Placement> placements;  // one per kind entry, in entry order; -1 where none was found
        int attempts = 0;                   // random attempts made
        bool fallback = false;
    };

    // `board[b][i]` is the kind on slot i of branch b, or kFree; `kinds` are the entries to place, in order.
    static Plan plan(const std::vector<std::vector<int>>& board, const std::vector<int>& kinds,
                     int maxAttempts = kMaxAttempts);

    // True when every entry is placed on a distinct free slot, branches stay filled from the back
    // without gaps and no two neighbours share a kind.
    static bool isValid(const std::vector<std::vector<int>>& board, const std::vector<int>& kinds,
                        const Plan& p);

  private:
    static bool candidate(const std::vector<int>& branch, int slot, int kind);
    static bool randomAttempt(std::vector<std::vector<int>> board, const std::vector<int>& kinds,
                              std::vector<Placement>& out);
    static void deterministic(std::vector<std::vector<int>> board, const std::vector<int>& kinds,
                              std::vector<Placement>& out);
};
