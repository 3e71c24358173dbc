#pragma once
// The GLSL ES 3.0 sources of the renderer's programs. Fragment bodies without a version line go through
// fragmentSource().
namespace engine::render::gl::shaders {

extern const char* const kMeshVs;
extern const char* const kMeshFs;
extern const char* const kFullscreenVs;
extern const char* const kNoise;
extern const char* const kSkyFs;
extern const char* const kSkyBehindFs;
extern const char* const kUnderUi;
extern const char* const kWeatherVs;
extern const char* const kWeatherFs;
extern const char* const kBrightFs;
extern const char* const kBlurFs;
extern const char* const kGlowVs;
extern const char* const kGlowFs;
extern const char* const kUiVs;
extern const char* const kUiFs;
extern const char* const kUiPlainFs;
extern const char* const kUiMaskFs;
extern const char* const kStretchFs;

}  // namespace engine::render::gl::shaders
