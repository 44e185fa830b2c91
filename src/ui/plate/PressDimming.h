#pragma once
// A pressed button dims to 70 % of the opacity it had and returns to exactly
// that opacity when released, whatever set it before (a disabled button
// sits at 0.35).
struct PressDimming {
    double alpha = 1.0;         // the opacity the button is drawn at
    double restingAlpha = 1.0;  // what a release returns to
    bool pressed = false;

    void highlight(bool on) {
        if (on) {
            if (!pressed) {
                restingAlpha = alpha;
                pressed = true;
            }
            alpha = restingAlpha * 0.7;
        } else if (pressed) {
            pressed = false;
            alpha = restingAlpha;
        }
    }
};
