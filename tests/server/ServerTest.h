#pragma once
// Fixture of the server subsystem's tests: one development game server for the test program (with its
// test faults on), and per test a fresh scene, an in-memory store and a captured log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/net/HttpClient.h"
#include "platform/store/KeyValueStore.h"
#include "server/CoroutineWithData.h"
#include "server/RestAPI.h"
#include "support/DevServer.h"

class RequestOwner : public engine::Component {
    ENGINE_COMPONENT(RequestOwner)
};

class ServerTest : public ::testing::Test {
  protected:
    static testsupport::DevServer& server() {
        static testsupport::DevServer s({.testFaults = true});
        return s;
    }

    void SetUp() override {
        server().resetFaults();
        engine::KeyValueStore::setInstance(&store_);
        engine::Config::set("gameServerUrl", server().baseUrl());
        engine::Config::set("socketUrl", "");  // derived from gameServerUrl
        engine::Config::set("httpTimeoutSeconds", 2.0);
        RestAPI::LoadAddresses();
        // The device services read the language from the locale and keep their id in the data directory.
        setenv("LC_ALL", "tr_TR.UTF-8", 1);
        dataDir_ = std::filesystem::temp_directory_path() / ("server-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dataDir_);
        engine::Config::setDataDir(dataDir_.string());
        engine::Log::setCapture(true);
        engine::Log::clearCaptured();
        owner_ = scene_.createObject("Requests")->AddComponent<RequestOwner>();
    }
    void TearDown() override {
        engine::Log::setCapture(false);
        engine::KeyValueStore::setInstance(nullptr);
        engine::Config::reset();
        unsetenv("LC_ALL");
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }

    // Runs frames until `done` holds, waiting on the network between frames; bounded in real time.
    bool pumpUntil(const std::function<bool()>& done, double seconds = 10) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            engine::HttpClient::instance().waitForActivity(10);
            scene_.tick(1.0f / 30);
        }
        return true;
    }

    // Runs a request through the runner to its end; the runner's result as T (null on failure).
    template <class T>
    std::shared_ptr<T> run(engine::Sequence request) {
        CoroutineWithData cd(owner_, std::move(request));
        EXPECT_TRUE(pumpUntil([&] { return cd.coroutine.done(); }));
        return cd.resultAs<T>();
    }

    bool logged(const std::string& line) const {
        return ("\n" + engine::Log::captured()).find("\n" + line + "\n") != std::string::npos;
    }
    bool logContains(const std::string& text) const {
        return engine::Log::captured().find(text) != std::string::npos;
    }

    // A registered player stored as the game's own.
    std::string registerAsPlayer(const std::string& name) {
        std::string id = server().registerPlayer(name);
        store_.SetString("userID", id);
        store_.SetString("userName", name);
        return id;
    }

    std::filesystem::path dataDir_;
    engine::KeyValueStore store_;
    engine::Scene scene_;
    RequestOwner* owner_ = nullptr;
};
