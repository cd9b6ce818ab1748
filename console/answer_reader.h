// The confirmation question on a terminal: the choices on standard error, one
// answer line from standard input.
#pragma once

#include <cstdio>

// Offers Yes, No, Next File, Cancel and Help on prompts and reads answer lines from
// answers until one is understood: 'Y', 'N' (also an empty line, as Enter answers
// No in the dialog), 'X', 'C', or 'H' for help. The end of input answers 'C'.
char readAnswer(std::FILE* answers, std::FILE* prompts);

// What each answer does, for the help answer.
void printAnswerHelp(std::FILE* prompts);
