// The output pane's colours. The settings name a colour by its index in the
// 16-colour table (MATCHLINECOLOR=0 is black, 12 red); on a dark pane each
// index keeps its meaning (12 is still red) in a shade that reads against
// the dark background, and black, the record text, turns light.
#pragma once

#include <QPalette>

#include <array>

#include "engine/settings.h"
#include "zapp/zcolor.h"

namespace panecolours {

struct PaneColours {
    zColor background;
    std::array<zColor, 16> table;
};

// Whether the pane is dark: as the scheme says, or for "system" when the
// desktop's window colour is dark.
bool darkPane(engine::Settings::ColourScheme scheme, const QPalette& desktop);

// The light pane: the classic table on white. The dark pane: a near-black
// background and the table in shades chosen for contrast against it.
PaneColours paneColours(bool dark);

// The colours for the pane now, from the settings and the desktop's palette.
const PaneColours& currentPaneColours();

// The contrast ratio of two colours as the web's accessibility guidelines
// define it: 1 (the same) to 21 (black on white).
double contrastRatio(const zColor& a, const zColor& b);

}  // namespace panecolours
