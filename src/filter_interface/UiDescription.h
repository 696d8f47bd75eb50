// Filters' panel descriptions end with the same advanced block (protect shadows and
// highlights, advanced histogram). A description names it with one element,
//   <advancedblock/>   or, for the variants,
//   <advancedblock shadows="20" highlights="25" proposed="0 25" factors="no"/>
// and this expands it, so the block is written in one place.
#pragma once

#include <string>
#include <string_view>

// The description with its advancedblock element replaced by the block; unchanged when it
// has none. Throws std::invalid_argument for a malformed element.
std::string ExpandUiDescription(std::string_view description);
