// The widget of a top-level window: shows the window's canvas, turns the
// desktop's input into messages of the task's queue.
#pragma once

#include <QWidget>

#include "windows/internal.h"

namespace winlayer {

class Surface : public QWidget {
public:
    Surface(HWND window, QWidget* owner, Qt::WindowFlags flags);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HWND window_;
};

}  // namespace winlayer
