/*
 * Shows one finished game and starts its replay. The level label doubles as storage: the button
 * reads the number back from it, so the label must hold nothing but a plain number. The choice is
 * passed to the owning LatestGamesUI, without which the button does nothing.
 */
#include "ranked/LatestGameItemUI.h"

#include <charconv>
#include <chrono>
#include <string>

#include "platform/core/Format.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Text.h"
#include "ranked/LatestGamesUI.h"
#include "shell/main_manager.h"

void LatestGameItemUI::fields(engine::FieldVisitor& v) {
    v.field("level", level);
    v.field("rank", rank);
    v.field("score", score);
    v.field("date", date);
    v.field("_latestGamesUI", _latestGamesUI);
    v.method("OnReplayButton", [this] { OnReplayButton(); });
}

void LatestGameItemUI::SetLatestGameItemUI(const GameData& gameData, LatestGamesUI* latestGamesUI) {
    _latestGamesUI = latestGamesUI;
    level->text = std::to_string(gameData.Level);
    rank->text = engine::fmt::Format("{0} / {1}",
                                     {std::to_string(gameData.Rank), std::to_string(gameData.TotalPlayers)});
    engine::DateTime end = gameData.GetEndDate();
    date->text =
        main_manager::GetPrettyDate(main_manager::DateTime(std::chrono::milliseconds(end.ms))).value_or("");
    // Divided as a float to keep the fraction: 1500 gives "1.5 sec".
    score->text = engine::fmt::Format("{0} sec", {engine::fmt::General(gameData.TotalTime / 1000.0f)});
}

void LatestGameItemUI::OnReplayButton() {
    if (!_latestGamesUI) return;
    const std::string& text = level->text;
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be read: "12a" parses as 12 but stops early and is refused.
    if (ec != std::errc() || end != text.data() + text.size()) {
        engine::Log::warning("replay: the row's level is no number: " + text);
        return;
    }
    // Stored before the popup opens, since confirming there replays this level.
    _latestGamesUI->selectedLevel = value;
    if (_latestGamesUI->popup) _latestGamesUI->popup->SetActive(true);
}
