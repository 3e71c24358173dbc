// Anchor so the support library exists before any shared helper does.
