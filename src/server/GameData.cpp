#include "server/GameData.h"

engine::DateTime GameData::GetEndDate() const {
    if (auto d = engine::DateTime::ParseIso(EndDate)) return *d;
    return engine::DateTime::Now();
}

void GameData::mapJson(engine::JsonReader& r) {
    r.text("_id", Id);
    r.text("userID", UserID);
    r.date("start_date", StartDate);
    r.integer("level", Level);
    r.integer("__v", V);
    r.text("end_date", EndDate);
    r.number("totalTime", TotalTime);
    r.integer("totalPlayers", TotalPlayers);
    r.integer("rank", Rank);
}
