// Where SETUP's resource script lives inside the program.
#pragma once

const char* setupResourceScript();
