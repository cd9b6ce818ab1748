// Drawing onto a window's canvas: brushes, rectangles, fonts and text.
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>

#include <set>

#include "rc/dialog_units.h"
#include "windows/internal.h"

namespace {

// Lists the GDI objects that exist, stock ones included. A handle is looked up here by its pointer
// value, so a stale one can be turned down without reading the memory behind it.
std::set<HGDIOBJ>& liveObjects()
{
    static std::set<HGDIOBJ> objects;
    return objects;
}

// The contexts opened and not yet closed. Besides checking handles, DeleteObject walks this list
// to see whether an object is still selected somewhere.
std::set<HDC>& liveContexts()
{
    static std::set<HDC> contexts;
    return contexts;
}

// A new GDI object of one kind, known to the layer from now on.
template <typename Object>
Object* made(HGDIOBJ__::Type type, bool stock)
{
    auto* object = new Object;
    // SelectObject relies on this type to pick the slot of the context, so it must match the class
    // that was created.
    object->type = type;
    object->stock = stock;
    liveObjects().insert(object);
    return object;
}

HGDIOBJ stockBrush(QColor color)
{
    auto* b = made<HBRUSH__>(HGDIOBJ__::Type::Brush, true);
    b->color = color;
    return b;
}

HGDIOBJ stockPen(QColor color)
{
    auto* p = made<HPEN__>(HGDIOBJ__::Type::Pen, true);
    p->color = color;
    return p;
}

HGDIOBJ stockSystemFont()
{
    auto* f = made<HFONT__>(HGDIOBJ__::Type::Font, true);
    f->font = rc::templateFont(QStringLiteral("System"), 10);
    return f;
}

// The set is asked first, so the context's window field is read only for a context that exists. A
// context whose window has gone counts as dead for drawing, though it stays in the set until it is
// closed.
HDC live(HDC dc)
{
    return dc && liveContexts().count(dc) && winlayer::live(dc->window) ? dc : nullptr;
}

// Each context starts with a white brush, black pen and system font selected, so its three slots
// are filled before SelectObject first hands back a previous object.
HDC openContext(HWND window)
{
    if (!winlayer::live(window)) return nullptr;
    auto* dc = new HDC__;
    dc->window = window;
    dc->brush = GetStockObject(WHITE_BRUSH);
    dc->pen = GetStockObject(BLACK_PEN);
    dc->font = GetStockObject(SYSTEM_FONT);
    liveContexts().insert(dc);
    return dc;
}

void closeContext(HDC dc)
{
    if (!dc || !liveContexts().count(dc)) return;
    // Drawing changes the canvas, not the screen; this asks Qt to repaint the widget so the result
    // shows. The context is freed below even if its window is already gone.
    if (winlayer::live(dc->window) && dc->window->widget) dc->window->widget->update();
    liveContexts().erase(dc);
    delete dc;
}

// Right and bottom lie just outside a RECT, so the differences are the size: left 10, top 10,
// right 30, bottom 20 gives 20 by 10 pixels.
QRect toQRect(const RECT& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// Faces of the old desktop and the ones that stand in for them today, metric-compatible first.
QStringList facesFor(const QString& face, BYTE pitchAndFamily)
{
    const QString f = face.toLower();
    QStringList faces;
    if (!face.isEmpty()) faces << face;
    if (f == u"times new roman" || f == u"tms rmn" || f == u"times")
        faces << QStringLiteral("Liberation Serif") << QStringLiteral("Tinos");
    else if (f == u"arial" || f == u"helv" || f == u"ms sans serif" || f == u"helvetica")
        faces << QStringLiteral("Liberation Sans") << QStringLiteral("Arimo");
    else if (f == u"courier new" || f == u"courier")
        faces << QStringLiteral("Liberation Mono") << QStringLiteral("Cousine");
    // The high four bits hold the family and the low ones the pitch, which is not used for this
    // choice.
    switch (pitchAndFamily & 0xF0) {
    case FF_ROMAN: faces << QStringLiteral("DejaVu Serif") << QStringLiteral("serif"); break;
    case FF_MODERN: faces << QStringLiteral("DejaVu Sans Mono") << QStringLiteral("monospace"); break;
    default: faces << QStringLiteral("DejaVu Sans") << QStringLiteral("sans-serif"); break;
    }
    return faces;
}

// Here y is the top of the character cell, while QPainter places text by its baseline, so the
// ascent is added: with y 50 and ascent 12 the baseline is at 62. The metrics are taken for the
// canvas so that they agree with the painter.
void drawText(HDC dc, int x, int y, const QString& text, const QRect* clip)
{
    QPainter p(&dc->window->canvas);
    if (clip) p.setClipRect(*clip);
    const QFont font = dc->font ? dc->font->font : QFont();
    p.setFont(font);
    const QFontMetrics metrics(font, &dc->window->canvas);
    if (dc->backMode == OPAQUE)
        p.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()),
                   winlayer::toQColor(dc->backColor));
    p.setPen(winlayer::toQColor(dc->textColor));
    p.drawText(x, y + metrics.ascent(), text);
}

}  // namespace

HGDIOBJ GetStockObject(int which)
{
    // Made once and kept for the program's whole life. A plain array (never
    // torn down at exit, unlike a map) keeps them in reach to the very end.
    struct Stock {
        int which;
        HGDIOBJ object;
    };
    // Filled on the first call, after which the same handles come back each time. NULL_BRUSH gets
    // an invalid colour, which FillRect and Rectangle test for in order to leave the area
    // unpainted.
    static const Stock stock[] = {
        {WHITE_BRUSH, stockBrush(Qt::white)},
        {LTGRAY_BRUSH, stockBrush(QColor(192, 192, 192))},
        {GRAY_BRUSH, stockBrush(QColor(128, 128, 128))},
        {DKGRAY_BRUSH, stockBrush(QColor(64, 64, 64))},
        {BLACK_BRUSH, stockBrush(Qt::black)},
        {NULL_BRUSH, stockBrush(QColor())},
        {WHITE_PEN, stockPen(Qt::white)},
        {BLACK_PEN, stockPen(Qt::black)},
        {SYSTEM_FONT, stockSystemFont()},
    };
    for (const Stock& s : stock)
        if (s.which == which) return s.object;
    return nullptr;
}

// Erases the canvas to the window's background before the program draws, and so reports fErase as
// FALSE. The area to paint is given as the whole canvas, whatever part had changed.
HDC BeginPaint(HWND window, PAINTSTRUCT* ps)
{
    HDC dc = openContext(window);
    if (!dc) return nullptr;
    winlayer::eraseCanvas(window);
    window->needsPaint = false;
    if (ps) {
        ps->hdc = dc;
        ps->fErase = FALSE;
        ps->rcPaint = {0, 0, window->canvas.width(), window->canvas.height()};
    }
    return dc;
}

// The context to close comes from the structure that BeginPaint filled, so the same one has to be
// passed back.
BOOL EndPaint(HWND, const PAINTSTRUCT* ps)
{
    if (!ps) return FALSE;
    closeContext(ps->hdc);
    return TRUE;
}

HDC GetDC(HWND window)
{
    return openContext(window);
}

// A context that was already released is no longer in the set and gives 0, so it is not freed
// twice.
int ReleaseDC(HWND, HDC dc)
{
    if (!dc || !liveContexts().count(dc)) return 0;
    closeContext(dc);
    return 1;
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    auto* b = made<HBRUSH__>(HGDIOBJ__::Type::Brush, false);
    b->color = winlayer::toQColor(color);
    return b;
}

BOOL DeleteObject(HGDIOBJ object)
{
    // Only a handle known to be live is looked into.
    if (!object || !liveObjects().erase(object)) return FALSE;
    // The erase above also served as the test for a live handle, so a stock object is put back. It
    // stays usable, and the caller is told the deletion succeeded.
    if (object->stock) {
        liveObjects().insert(object);
        return TRUE;
    }
    for (HDC dc : liveContexts())
        if (dc->brush == object || dc->pen == object || dc->font == object) {
            // Windows refuses to delete what a context still holds.
            liveObjects().insert(object);
            return FALSE;
        }
    delete object;
    return TRUE;
}

// Returns the object that was selected before. A program selects it back when done, since
// DeleteObject refuses an object that is still held by an open context.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    if (!live(dc) || !liveObjects().count(object)) return nullptr;
    HGDIOBJ* slot = object->type == HGDIOBJ__::Type::Brush ? &dc->brush
                    : object->type == HGDIOBJ__::Type::Pen ? &dc->pen
                                                           : &dc->font;
    HGDIOBJ previous = *slot;
    *slot = object;
    return previous;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    if (!live(dc) || !rect || !liveObjects().count(brush)) return 0;
    const QRect r = toQRect(*rect);
    // An empty rectangle or the null brush paints nothing, yet the call still counts as
    // successful.
    if (r.width() > 0 && r.height() > 0 && brush->color.isValid())
        QPainter(&dc->window->canvas).fillRect(r, brush->color);
    return 1;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom)
{
    if (!live(dc) || right - left < 1 || bottom - top < 1) return FALSE;
    QPainter p(&dc->window->canvas);
    const QRect outer(left, top, right - left, bottom - top);
    // The interior leaves one pixel on each side for the frame, whether or not a pen is drawn:
    // from 0 to 10 the frame takes columns 0 and 9 and the fill covers 1 to 8.
    if (dc->brush && dc->brush->color.isValid()) p.fillRect(outer.adjusted(1, 1, -1, -1), dc->brush->color);
    if (dc->pen && dc->pen->color.isValid()) {
        const QColor pen = dc->pen->color;
        // The frame is four filled bars one pixel thick, which keeps it exactly inside the given
        // bounds; right and bottom themselves are not painted.
        p.fillRect(QRect(left, top, outer.width(), 1), pen);
        p.fillRect(QRect(left, bottom - 1, outer.width(), 1), pen);
        p.fillRect(QRect(left, top, 1, outer.height()), pen);
        p.fillRect(QRect(right - 1, top, 1, outer.height()), pen);
    }
    return TRUE;
}

HFONT CreateFont(int height, int, int, int, int weight, BYTE italic, BYTE underline, BYTE strikeOut, BYTE,
                 BYTE, BYTE, BYTE quality, BYTE pitchAndFamily, LPCSTR face)
{
    QFont font;
    font.setFamilies(facesFor(winlayer::fromAnsi(face), pitchAndFamily));
    switch (pitchAndFamily & 0xF0) {
    case FF_ROMAN: font.setStyleHint(QFont::Serif); break;
    case FF_MODERN: font.setStyleHint(QFont::Monospace); break;
    default: font.setStyleHint(QFont::SansSerif); break;
    }
    // A weight of 0 or less means normal, 400. Others are held to the range Qt's scale covers
    // here, so 1000 becomes 900.
    font.setWeight(QFont::Weight(weight > 0 ? qBound(100, weight, 900) : 400));
    font.setItalic(italic != 0);
    font.setUnderline(underline != 0);
    font.setStrikeOut(strikeOut != 0);
    if (quality == DRAFT_QUALITY) font.setStyleStrategy(QFont::NoAntialias);
    // A positive height is the character cell (ascent and descent), a negative one the em.
    int pixels = height < 0 ? -height : height;
    // A height of 0 takes 16 as the em size and is not rescaled below, as that step is for
    // positive heights.
    if (pixels == 0) pixels = 16;
    font.setPixelSize(pixels);
    if (height > 0) {
        // Measures the font at the requested size and scales it so the cell comes out at that
        // height. If 20 was asked for and the cell measures 24, the em becomes (400 + 12) / 24 =
        // 17; adding half the cell rounds to the nearest pixel.
        const int cell = QFontMetrics(font).height();
        if (cell > 0) font.setPixelSize(qMax(1, (pixels * pixels + cell / 2) / cell));
    }
    auto* f = made<HFONT__>(HGDIOBJ__::Type::Font, false);
    f->font = font;
    return f;
}

COLORREF SetTextColor(HDC dc, COLORREF color)
{
    if (!live(dc)) return 0;
    COLORREF old = dc->textColor;
    dc->textColor = color;
    return old;
}

int SetBkMode(HDC dc, int mode)
{
    // An unknown mode is refused with 0 and the present one stays in force.
    if (!live(dc) || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int old = dc->backMode;
    dc->backMode = mode;
    return old;
}

// The length decides how much is drawn, so the text needs no closing NUL.
BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int length)
{
    if (!live(dc) || !text || length < 0) return FALSE;
    drawText(dc, x, y, winlayer::fromAnsi(text, length), nullptr);
    return TRUE;
}

// The rectangle is filled before the text so that it lies behind it, and null text is a valid way
// to ask for the fill alone. The last parameter, the spacing array, is ignored; characters keep
// the font's own advances.
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length, const int*)
{
    if (!live(dc)) return FALSE;
    QRect area = rect ? toQRect(*rect) : QRect();
    // This fill goes by the option flag and not by the background mode, which drawText applies
    // separately to the text's own cell.
    if ((options & ETO_OPAQUE) && rect && area.isValid())
        QPainter(&dc->window->canvas).fillRect(area, winlayer::toQColor(dc->backColor));
    if (!text) return TRUE;
    if ((options & ETO_CLIPPED) && rect) {
        if (!area.isValid()) return TRUE;  // an empty clip shows nothing
        drawText(dc, x, y, winlayer::fromAnsi(text, int(length)), &area);
    } else {
        drawText(dc, x, y, winlayer::fromAnsi(text, int(length)), nullptr);
    }
    return TRUE;
}
