// The page's game pads as the Gamepad API gives them: handed over by the page's script before
// every pass (parvona_pad_state), read by the game with the desktop's own pad mapping.
#pragma once

// Makes the game read its pads from what the page handed over.
void UsePagePads();
