/*
 * Reads a live-feed entry in two steps: ReadEntry checks the JSON and fills a plain Entry, and the
 * caller then builds the GlobalThreeItem from it, which turns the end time into relative text.
 */
#include "server/GlobalThreeItem.h"

#include <chrono>

#include "platform/core/Format.h"
#include "shell/main_manager.h"

GlobalThreeItem::GlobalThreeItem(::User user, int32_t level, int32_t rank, int32_t totalUsers,
                                 engine::DateTime date)
    : User(std::move(user)), Level(level), Rank(rank), TotalUsers(totalUsers) {
    Date = main_manager::GetPrettyDate(main_manager::DateTime(std::chrono::milliseconds(date.ms)));
}

std::string GlobalThreeItem::GetDescription() const {
    return engine::fmt::Format("completed level <b>{0}</b> with rank <b>{1}/{2}</b>",
                               {std::to_string(Level), std::to_string(Rank), std::to_string(TotalUsers)});
}

std::optional<GlobalThreeItem::Entry> GlobalThreeItem::ReadEntry(const engine::Json& j, std::string* error) {
    engine::JsonReader r(j);
    for (const char* key : {"userID", "rank", "totalPlayers", "level", "end_date"}) r.require(key);
    Entry e;
    std::optional<::User> user;
    r.record("userID", user);
    r.integer("rank", e.rank);
    r.integer("totalPlayers", e.totalPlayers);
    r.integer("level", e.level);
    // The reader's state is tested first, so that the key is looked up only once it is known to be
    // present.
    if (r.ok() && !j["end_date"].is_string()) r.fail("\"end_date\" is not text");
    if (!r.ok()) {
        if (error) *error = r.error();
        return std::nullopt;
    }
    // The dereference relies on the required player record having been read without error.
    e.user = std::move(*user);
    e.endDateText = j["end_date"].get<std::string>();
    // A date that does not parse is no error here; the caller gets the text and decides.
    e.endDate = engine::DateTime::ParseIso(e.endDateText);
    return e;
}
