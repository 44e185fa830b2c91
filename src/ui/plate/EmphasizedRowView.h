#pragma once
// Rows that always draw their selection as the active one: a table whose
// selection tells the operator what the rest of the window is about keeps
// it bright while another window is in front or another control has the
// keyboard.
class QAbstractItemView;

class EmphasizedRowView {
public:
    // Always true; there is nothing to set.
    static constexpr bool isEmphasized() { return true; }
    // Gives the view's inactive selection the colours of the active one.
    static void apply(QAbstractItemView* view);
};
