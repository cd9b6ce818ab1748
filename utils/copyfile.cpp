// copyFile: copy one file over another, byte for byte.
#include "utils/fileops.h"

#include "dos/files.h"
#include "dos/stream.h"

int copyFile(const char* source, const char* target)
{
    dos::File* in = dos::fopen(source, "rb");
    if (!in) return 1;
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
    // Block by block; what was read before a read error is written all the same.
    int result = 0;
    char block[16384];
    for (;;) {
        const std::size_t got = dos::fread(block, 1, sizeof block, in);
        if (got > 0 && dos::fwrite(block, 1, got, out) != got) {
            result = -2;
            break;
        }
        if (got < sizeof block) {
            result = dos::ferror(in) ? -1 : 0;
            break;
        }
    }
    dos::fclose(in);
    // The last bytes reach the disk only when the target is closed; a copy whose end
    // was lost must not pass for a whole one.
    if (dos::fclose(out) != 0 && result == 0) result = -2;
    return result;
}
