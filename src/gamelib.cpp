// Anchor so the game library exists before any subsystem has sources.
