#pragma once
// The screen window of the viewport transform: scales and offsets applied to
// every view (and the text shifts of the fonts), for pictures assembled from
// zoomed tiles. Neutral: scales 1, the rest 0.
struct ZoScreenWindow {
    float scaleX, scaleY;   // base scales
    float offsetX, offsetY; // base offsets
    float shiftX, shiftY;   // text moves, in half screen sizes
};
extern ZoScreenWindow ZoViewportWindow;

void ZoViewportSetWindow(const ZoScreenWindow &window);
void ZoViewportResetWindow();
