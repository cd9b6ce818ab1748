// The drawing surface of a window. Inside a paint it draws at once; outside
// a paint what is drawn is kept as the window's record and drawn again at
// every paint, so text drawn once stays when the window is uncovered.
#pragma once

#include "zapp/zcolor.h"
#include "zapp/zfont.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <functional>
#include <vector>

class QPainter;
class QWidget;

class zDisplay {
public:
    // owner is the widget to repaint when drawing is kept for later.
    explicit zDisplay(QWidget* owner);

    // Brackets a group of drawing calls; the surface keeps its settings
    // between them.
    void lock() { ++locks_; }
    void unlock()
    {
        if (locks_ > 0) --locks_;
    }

    void textColor(const zColor& c) { text_ = c; }
    const zColor& textColor() const { return text_; }
    void backColor(const zColor& c) { back_ = c; }
    const zColor& backColor() const { return back_; }
    void font(const zFont& f) { font_ = f; }
    const zFont& font() const { return font_; }

    // Height and width of a text in the current font.
    int textHeight(const QString& text) const;
    int textWidth(const QString& text) const;

    // Draws the text with its top-left corner at (x, y), client coordinates,
    // in the current colours (the background of the text's cells too).
    void text(int x, int y, const QString& text);
    // Copies a picture at its own size to (x, y).
    void image(int x, int y, const QImage& picture);

    // Forgets the drawing record.
    void clearRecord() { record_.clear(); }

    // The layer's paint handling hands in the painter for the paint.
    void beginPaint(QPainter* painter);
    void endPaint();

private:
    using Op = std::function<void(QPainter&)>;
    void perform(Op op);

    QWidget* owner_;
    QPainter* painter_ = nullptr;
    int locks_ = 0;
    zColor text_{0, 0, 0};
    zColor back_{255, 255, 255};
    zFont font_;
    std::vector<Op> record_;
};
