#pragma once
// The program's own icon, in the plate's night look: two lanes in ink on
// the cyanotype ground and grid, and between them a green cue running
// through to the far side. One drawing, made both as pixels (the windows',
// and the installed sizes) and as scalable SVG text (the installed
// scalable icon), so every form is the same picture.
#include <QIcon>
#include <QImage>

#include <string>
#include <vector>

namespace AppIcon {

// The name the desktop entry and the icon theme know it by: the program's
// application id.
inline constexpr const char* name = "org.parlane.Parlane";

// The pixel sizes installed beside the scalable form.
const std::vector<int>& sizes();

// The drawing at pixels × pixels, transparent outside its rounded square.
QImage image(int pixels);

// Every size, for a window's icon.
QIcon icon();

// The drawing as a standalone SVG document on a 256-unit square.
std::string svg();

}  // namespace AppIcon
