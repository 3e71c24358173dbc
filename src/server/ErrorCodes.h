#pragma once
// Codes the game server puts under "error" in an object reply.
#include <cstdint>

enum class ErrorCodes : int32_t {
    not_found_user = 1,
    request_input_missing = 2,
    not_found_game = 3,
    game_already_end = 4,
    game_failed = 5,
};
