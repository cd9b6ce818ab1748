/*
 * Builds the About box, lays its parts out in one centred column and draws its text. The
 * constructor makes the parts, records their first sizes, lets adjustSize size the box and stack
 * them, shows the box and only then draws the lines. The recorded rectangles link these steps:
 * adjustSize reads them and never writes them, so calling it again stacks the same sizes. Since
 * the constructor already shows the box, it can be pictured without entering modal.
 */
#include "about_box.h"

#include "bitmap_pane.h"
#include "engine/settings.h"
#include "services.h"
#include "shell_globals.h"

#include "rc/dialog_units.h"
#include "zapp/ztext.h"

#include <algorithm>

const char aboutVersion[] = "Version 1.0";
const char aboutFor[] = "for Windows";
// The space before the year matters: a hex escape takes in every hex digit that follows it, so the
// year would otherwise become part of the escape.
const char aboutNotice[] = "\xC2\xA9 2026 The KORVEX Project";
// The maker is the project itself: no street, city or telephone to give.
const char aboutMaker1[] = "The KORVEX Project";
const char aboutMaker2[] = "rebuilt for Linux with Qt 6";
const char aboutMaker3[] = "Help: press the Help button";

namespace {

constexpr int titleBitmap = 506, makerBitmap = 507;

// Dialog units to pixels with the base units of the system font.
QRect dialogUnits(int x, int y, int width, int height)
{
    // The font is the one aboutText draws with, so the text panes scale with their text.
    return rc::toPixels(QRect(x, y, width, height), rc::baseUnitsOf(ui::shell().variableFont.qfont()));
}

}  // namespace

DAbout::DAbout(zWindow* parent, const rc::ResourceId& templateId) : zFormDialog(parent, templateId)
{
    backgroundColor(ui::shell().colors[engine::settings().aboutBackColor]);

    // First places; adjustSize puts the parts where they belong.
    titlePicture = new zfBitmapPane(this, titleBitmap, new zSizer(87, 31, 166, 103));
    makerLogo = new zfBitmapPane(this, makerBitmap, new zSizer(88, 224, 165, 95));
    pAboutPane1 = new zPane(this, new zSizer(dialogUnits(7, 53, 122, 37)));
    pAboutPane2 = new zPane(this, new zSizer(dialogUnits(8, 128, 120, 32)));
    pAboutPane1->backgroundColor(ui::shell().colors[engine::settings().aboutBackColor]);
    pAboutPane2->backgroundColor(ui::shell().colors[engine::settings().aboutBackColor]);

    layoutChildren();
    makerLogoRect = makerLogo->getExterior();
    titleRect = titlePicture->getExterior();
    aboutPane1Rect = pAboutPane1->getExterior();
    aboutPane2Rect = pAboutPane2->getExterior();
    pOk = new zPushButton(this, 1);
    // Without a widget okRect stays empty: it adds no height, and stack skips the button.
    if (pOk->widget()) okRect = pOk->widget()->geometry();

    adjustSize();
    show();
    aboutText(pAboutPane1, aboutVersion, aboutFor, aboutNotice);
    aboutText(pAboutPane2, aboutMaker1, aboutMaker2, aboutMaker3);
}

DAbout::~DAbout() = default;

void DAbout::adjustSize()
{
    const int w =
        std::max({titleRect.width(), makerLogoRect.width(), aboutPane1Rect.width(), aboutPane2Rect.width()});
    // One character width is left on each side of the widest part: with a widest part of 240 and a
    // character width of 8, the box is 256 wide.
    const int width = w + 2 * ui::shell().fcharwidth;
    // The parts are stacked without gaps. Of the four extra text heights one goes above the title,
    // where y starts, and the rest remains for the space below the button.
    const int h = 4 * ui::shell().fcharheight + titleRect.height() + makerLogoRect.height() +
                  aboutPane1Rect.height() + aboutPane2Rect.height() + okRect.height();
    setFixedSize(width, h);
    move((ui::shell().scrwidth - width) / 2, (ui::shell().scrheight - h) / 2);

    interior = getInterior();
    const int wi = interior.width();
    int y = ui::shell().fcharheight;
    const auto stack = [&](QWidget* part, const QRect& size) {
        if (!part) return;
        const QRect place((wi - size.width()) / 2, y, size.width(), size.height());
        // The new place becomes the part's own, so later layouts keep it there.
        if (auto* window = dynamic_cast<zWindow*>(part)) window->setSizer(new zSizer(place));
        placeChild(part, place);
        y += size.height();
    };
    stack(titlePicture, titleRect);
    stack(pAboutPane1, aboutPane1Rect);
    stack(makerLogo, makerLogoRect);
    stack(pAboutPane2, aboutPane2Rect);
    stack(pOk->widget(), okRect);
}

void DAbout::aboutText(zWindow* p, const char* l1, const char* l2, const char* l3)
{
    zDisplay* d = p->canvas();
    d->lock();
    textRect = p->getInterior();
    const zFont previous = d->font();
    const QString lines[3] = {ztext::fromBytes(l1), ztext::fromBytes(l2), ztext::fromBytes(l3)};
    int widths[3], heights[3];
    for (int k = 0; k < 3; ++k) {
        widths[k] = d->textWidth(lines[k]);
        heights[k] = d->textHeight(lines[k]);
    }
    d->font(ui::shell().variableFont);
    d->textColor(ui::shell().colors[engine::settings().aboutTextColor]);
    d->backColor(ui::shell().colors[engine::settings().aboutBackColor]);
    // Half a line is left above the first line: with heights of 16 the lines start at 8, 24 and
    // 40.
    for (int k = 0; k < 3; ++k)
        d->text((textRect.width() - widths[k]) / 2, k * heights[k] + heights[k] / 2, lines[k]);
    d->font(previous);
    d->unlock();
}

void showAbout(zWindow* parent)
{
    DAbout* box = new DAbout(parent, 501);
    box->modal();
    delete box;
}
