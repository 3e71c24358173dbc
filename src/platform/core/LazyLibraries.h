#pragma once
// The back-end libraries (SDL, SDL_mixer, curl, GL/EGL, the text shapers) are opened on their first
// call rather than at process start; see cmake/LazyLibraries.cmake. Opening one costs milliseconds, so
// a front end that knows it will need some opens them on a thread of its own while it loads the scene.
#include <string>
#include <thread>
#include <vector>

namespace engine {

class LibraryPreload {
  public:
    // Names as the build calls them ("curl", "SDL2"); a name the program does not use is skipped.
    explicit LibraryPreload(std::vector<std::string> names);
    // The libraries that opening `name` brings, each after those it needs: the preload opens them one by
    // one. Empty for a name the program does not use.
    static std::vector<std::string> dependencies(const std::string& name);
    ~LibraryPreload();
    LibraryPreload(const LibraryPreload&) = delete;
    LibraryPreload& operator=(const LibraryPreload&) = delete;

  private:
    std::thread thread_;
};

}  // namespace engine
