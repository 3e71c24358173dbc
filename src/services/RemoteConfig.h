#pragma once
// Remote settings of the game; the defaults hold until a fetch replaces them.

class RemoteConfig {
public:
    // Scales the chance of an interstitial by level ("adsMultiplier").
    static float adsMultiplier;
    // Scales, from stored level 3 on, the chance that a branch falls after a row ("crushBranchMultiplier").
    static float crushBranchMultiplier;
};
