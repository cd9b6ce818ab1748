/*
 * Supplies the --help block about drives, names and limits as one constant string, which printHelp
 * in main.cpp writes with fputs between helpText and the settings file line.
 */
#include "dos_view_help.h"

// A const pointer at namespace scope is internal to its file unless declared extern first, so
// main.cpp links to this only because the header is included above. The quoted messages keep their
// leading space, as in the " Cannot search " and " Line " starts that lineKind matches.
const char* const dosViewHelp =
    "How files are seen (as by the old DOS program):\n"
    "  C: is / unless KORVEX_DRIVES maps the drives otherwise. PATH may be typed as\n"
    "  a host path (/home/me/src/*.c, src/*.c, a folder): its folder is then\n"
    "  searched as a drive of its own, so the limits below count from there.\n"
    "  Long and non-ASCII names get 8.3 aliases (verylongname.text is VERYLO~1.TEX),\n"
    "  and patterns match those; names are shown as they are on disk, on a terminal\n"
    "  with control characters as ^X and bytes that are not UTF-8 as \\xHH (DOSNAMES=Y\n"
    "  in KORVEXW.INI shows the DOS names instead).\n"
    "  A walk goes 16 levels below PATH's folder and no further; a folder whose DOS\n"
    "  name would pass 66 characters (drive included) cannot be entered. A line holds\n"
    "  at most 584 characters.\n"
    "  \" Cannot search FOLDER: REASON\" (permission denied, path too long, no such\n"
    "  folder): that folder and everything below it were left out, the rest was\n"
    "  searched. \" Line N of FILE is longer than 584 characters: the rest of the file\n"
    "  was not searched\": the lines after it were not looked at. Either makes the\n"
    "  exit status 2, once every match found is listed.\n";
