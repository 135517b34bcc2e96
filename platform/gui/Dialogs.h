#pragma once
// Modal message boxes and the web browser.

#include <string>

namespace platform {

// Shows text (plain text; a line end starts a new line) and waits for OK.
void MsgBox(const std::string& text);

// Button codes of the question box, as the old platform numbered them.
inline constexpr int kYesNoQuestion = 36;  // Yes and No buttons, question icon
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;

// Asks text under title; returns the code of the button pressed.
int MsgBoxQuestion(const std::string& text, int buttons, const std::string& title);

// Opens an address in the user's web browser; false when none could open it.
bool ShowURL(const std::string& url);

}  // namespace platform
