#pragma once
// How a column of a Settings table gives way when its table is narrower than
// its columns want. The values give their room beyond their longest text
// first, then the texts that end in "…" (with their whole text as their
// tip), down to a few characters; the controls (chips, switches, buttons)
// never give, so no control is cut.
enum class ColumnGive {
    value,  // a name, an address, a number, typed or read: never narrower than its longest text
    elides, // a text read whole in its tip when cut: a state, what answered
    never,  // a chip, a switch, a button: as wide as its control and its title
};
