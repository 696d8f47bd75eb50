// The main window's own skin pictures (the filter browser's stars). Register them once,
// before SkinArt::Build.
#pragma once

void RegisterHostPictures();
