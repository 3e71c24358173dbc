#pragma once
// The game's own models, added to the engine's shapes for MeshRenderer by name. Call
// registerPuzzleModels() once before the scene renders.
//
// Shapes (size in scene units before the object's scale; local +Z is forward, +Y up):
//   "trunk"     a tree trunk standing on the origin and growing +Y: size.x base diameter, size.y height.
//               topScale 0.55  top diameter / base diameter
//               bend     0.12  sideways lean of the top along +X, as a fraction of the height
//               flare    0.35  extra width of the root flare at the base
//   "branch"    a branch from the origin out along +X: size.x length, size.y base diameter.
//               tipScale 0.45  tip diameter / base diameter
//               droop    0.06  how far the tip sags, as a fraction of the length
//               twigs    2     small side twigs pointing up (0..8)
//               leaves   1     leaf clusters on the tip and twig ends (0: bare); material slot 1
//               leafSize 0.12  leaf cluster size as a fraction of the length
//   "crown"     a leafy tree crown: an ellipsoid of diameters size, lumpy with blobs, centred.
//               blobs 8, seed 1 (which lumps), lumpiness 0.45 (blob size against the crown's radius);
//               every other blob uses material slot 1 (falls back to slot 0, a little darker)
//   "bird"      a bird standing with its feet on the origin, looking +Z, about 1 tall at size 1.
//               bodyLength 1, bodyWidth 1, bodyHeight 1, head 1   proportions
//               beak 0.16, beakWidth 1      beak length (scene units at size 1) and thickness
//               crest 0                     crest height (0: none), a fan of three spikes
//               tail 0.4, tailUp 0.35, tailWidth 1   tail length, upward tilt, width
//               wings 1                     wing size (0: none)
//               belly 1                     a rounder belly (0: none)
//               Material slots: 0 body, 1 beak and legs (default orange), 2 eyes (default near black),
//               3 crest, tail and wings (default: the body colour, darker).
void registerPuzzleModels();
