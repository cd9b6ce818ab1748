// The drive table from the environment, read as every program reads it.
#pragma once

#include "dos/drive_setting.h"

using dos::applyDriveSetting;
