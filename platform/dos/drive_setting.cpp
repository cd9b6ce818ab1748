/*
 * Turns a list such as C=/data;D=/srv into a drive table and hands it over in one setDriveTable()
 * call, so a bad entry anywhere leaves the drives as they were. The environment's value goes
 * through the same parser.
 */
#include "dos/drive_setting.h"

#include <cctype>
#include <cstdlib>
#include <vector>

#include "dos/drives.h"

namespace dos {

bool applyDriveSetting(const char* value, std::string& error)
{
    std::vector<DriveEntry> table;
    std::string text = value;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        const std::string entry = text.substr(start, end - start);
        start = end + 1;
        if (entry.empty()) continue;
        // At least one character must follow the equals sign: C= is refused, while c=/data gives
        // drive C the folder /data.
        if (entry.size() < 3 || !std::isalpha(static_cast<unsigned char>(entry[0])) || entry[1] != '=') {
            error = "KORVEX_DRIVES: '" + entry + "' is not LETTER=FOLDER";
            return false;
        }
        table.push_back(
            {static_cast<char>(std::toupper(static_cast<unsigned char>(entry[0]))), entry.substr(2)});
    }
    if (table.empty()) {
        error = "KORVEX_DRIVES names no drive";
        return false;
    }
    if (setDriveTable(table) != 0) {
        error = "KORVEX_DRIVES: a repeated drive letter or a folder that does not exist";
        return false;
    }
    return true;
}

bool applyDriveSettingFromEnvironment(std::string& error)
{
    const char* value = std::getenv("KORVEX_DRIVES");
    // An unset variable counts as success and keeps the current table; one set to nothing fails as
    // naming no drive.
    return !value || applyDriveSetting(value, error);
}

}  // namespace dos
