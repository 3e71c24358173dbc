/*
 * Maps one latest-games record from JSON and turns its end date into a time only on demand.
 */
#include "server/GameData.h"

#include "server/unreadField.h"

engine::DateTime GameData::GetEndDate() const {
    if (auto d = engine::DateTime::ParseIso(EndDate)) return *d;
    return engine::DateTime::Now();
}

void GameData::mapJson(engine::JsonReader& r) {
    using R = engine::JsonReader;
    readUnreadField(r, &R::text, "_id", Id);
    readUnreadField(r, &R::text, "userID", UserID);
    readUnreadField(r, &R::date, "start_date", StartDate);
    r.integer("level", Level);
    readUnreadField(r, &R::integer, "__v", V);
    // Kept as plain text: a value that is no date passes here and meets its fallback in
    // GetEndDate.
    r.text("end_date", EndDate);
    r.number("totalTime", TotalTime);
    r.integer("totalPlayers", TotalPlayers);
    r.integer("rank", Rank);
}
