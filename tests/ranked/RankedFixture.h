#pragma once
// The shell's small home scene plus RankManager and the ranked views built in code; records made by
// hand stand in for server replies.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ranked/GlobalThreeItemUI.h"
#include "ranked/RankManager.h"
#include "shell/ShellFixture.h"

class RankedFixture : public ShellFixture {
  protected:
    // Records as the server sends them.
    static User user(const std::string& id, const std::string& name, const std::string& score = "0",
                     const std::string& country = "") {
        User u;
        u.Id = id;
        u.Username = name;
        u.RankedScore = score;
        u.Country = country;
        return u;
    }
    static GameRankUser rankUser(const std::string& id, int rank, float totalTime) {
        GameRankUser g;
        g.UserID = user(id, "P" + id);
        g.Rank = rank;
        g.TotalTime = totalTime;
        return g;
    }

    // Adds RankManager inside a build. Tests that set its lists by hand switch the component off, so
    // that its creation step sets the instance but no first-frame fetch runs.
    RankManager* addRankManager() {
        engine::GameObject* o = object("RankManager");
        ranks = o->AddComponent<RankManager>();
        return ranks;
    }

    // A row template under a new list container, with a label per name.
    engine::GameObject* rowTemplate(engine::GameObject* parent, const std::string& name,
                                    const std::vector<std::string>& labels) {
        engine::GameObject* container = object(name + "List", parent);
        engine::GameObject* tpl = object(name, container, false);
        for (const auto& l : labels) label(l, tpl);
        return tpl;
    }
    // The live feed's row template under the home menu, inside a build.
    engine::GameObject* addFeedRowTemplate() {
        engine::GameObject* tpl = rowTemplate(menu, "FeedRow", {"Name", "Date", "Desc"});
        auto* item = tpl->AddComponent<GlobalThreeItemUI>();
        item->username = textOf(tpl, "Name");
        item->date = textOf(tpl, "Date");
        item->desc = textOf(tpl, "Desc");
        item->flag = object("Flag", tpl)->AddComponent<engine::Image>();
        mm->exampleGlobalThreeItem = item;
        return tpl;
    }
    engine::Text* textOf(engine::GameObject* row, const std::string& name) {
        return row->find(name)->GetComponent<engine::Text>();
    }

    // The switched-on rows of a container once the frame has ended (destroyed rows are gone).
    std::vector<engine::GameObject*> rows(engine::GameObject* container) {
        std::vector<engine::GameObject*> out;
        for (auto& c : container->children())
            if (c->activeSelf() && !c->destroyPending()) out.push_back(c.get());
        return out;
    }

    RankManager* ranks = nullptr;
};
