// Enter on a focused push button clicks it, as Windows' buttons do; Qt lets Enter click
// buttons only in dialogs. Enter with Ctrl, Alt, Shift or Meta held down is another key.
#pragma once

class QPushButton;

// Makes Enter and the keypad's Enter click `button` while it has the focus.
void EnterClicksButton(QPushButton* button);
