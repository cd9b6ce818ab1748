// copyFile: copy one file over another, byte for byte.
#include "utils/fileops.h"

#include "dos/files.h"
#include "dos/stream.h"

int copyFile(const char* source, const char* target)
{
    dos::File* in = dos::fopen(source, "rb");
    if (!in)
        return 1;
    // Opening a file over itself would cut it to nothing before a byte is read.
    if (dos::sameFile(source, target)) {
        dos::fclose(in);
        return 2;
    }
    dos::File* out = dos::fopen(target, "wb");
    if (!out) {
        dos::fclose(in);
        return 2;
    }
    int result = 0;
    for (;;) {
        int c = dos::fgetc(in);
        if (c == EOF) {
            result = dos::feof(in) ? 0 : -1;
            break;
        }
        if (dos::fputc(c, out) == EOF) {
            result = -2;
            break;
        }
    }
    dos::fclose(in);
    // The last bytes reach the disk only when the target is closed; a copy whose end
    // was lost must not pass for a whole one.
    if (dos::fclose(out) != 0 && result == 0)
        result = -2;
    return result;
}
