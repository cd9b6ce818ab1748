// All DOS file services at once.
#pragma once

#include "dos/datetime.h"
#include "dos/drives.h"
#include "dos/error.h"
#include "dos/faults.h"
#include "dos/files.h"
#include "dos/find.h"
#include "dos/names.h"
#include "dos/paths.h"
#include "dos/stream.h"
