#include "engine/utf8_text.h"

#include "cells/text_cells.h"

std::size_t printableUtf8(std::string_view text, std::size_t i)
{
    // The one UTF-8 rule the panes use; of its characters, not ASCII and not a C1 control.
    const cells::Cell cell = cells::first(text.substr(i));
    return cell.utf8 && cell.length > 1 && cell.code >= 0xA0 ? cell.length : 0;
}
