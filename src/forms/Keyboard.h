#pragma once

class QAbstractButton;
class QWidget;

// How the windows answer the keyboard, the same way everywhere: Enter in a box does what the
// window's (or the box's) main button does, Tab goes through the boxes in the order they are
// laid out, and a window opens with the focus in its first empty box.
namespace forms {

// Enter in box (a line edit, a date box, a combo) clicks button: a search box its "Cauta", a
// filter box its "Select". A disabled or hidden button is not clicked.
void enterClicks(QWidget *box, QAbstractButton *button);

// Enter in any one-line box of window (line edits, date boxes, combos; not grids or text areas)
// clicks button, unless the box has its own (enterClicks).
void setMainButton(QWidget *window, QAbstractButton *button);

// Tab order of root's focusable widgets as its layouts place them: layouts in their order, a
// grid row by row and in a row left to right, a group box's content where the box stands.
// Call once the layout is built.
void tabInLayoutOrder(QWidget *root);

// Puts the focus in the first box of window, in tab order, that is empty, enabled and editable;
// false (the focus left as it is) when every box is filled.
bool focusFirstEmpty(QWidget *window);

} // namespace forms
