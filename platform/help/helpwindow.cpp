#include "helpwindow.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

HelpWindow::HelpWindow()
{
    setObjectName(QStringLiteral("kvwHelpWindow"));
    // Help must never keep the program running after its main window is gone.
    setAttribute(Qt::WA_QuitOnClose, false);

    contentsButton_ = new QPushButton(tr("&Contents"), this);
    backButton_ = new QPushButton(tr("&Back"), this);
    browser_ = new QTextBrowser(this);
    browser_->setOpenLinks(false);  // links name topics; we resolve them ourselves

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contentsButton_);
    buttons->addWidget(backButton_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(browser_);

    connect(contentsButton_, &QPushButton::clicked, this, [this] { showTopic(0); });
    connect(backButton_, &QPushButton::clicked, this, &HelpWindow::goBack);
    connect(browser_, &QTextBrowser::anchorClicked, this, &HelpWindow::followLink);
    resize(640, 600);
}

void HelpWindow::setBook(const QString& fileName, HelpBook book)
{
    fileName_ = fileName;
    book_ = std::move(book);
    history_.clear();
    current_ = 0;
    setWindowTitle(book_.title.isEmpty() ? fileName_ : book_.title);
}

void HelpWindow::showTopic(std::size_t index, bool takeFocus)
{
    if (index >= book_.topics.size()) return;
    if (isVisible() && index != current_) history_.push_back(current_);
    current_ = index;
    render();
    // A window manager gives a new window the focus unless told it was not asked for.
    setAttribute(Qt::WA_ShowWithoutActivating, !takeFocus);
    show();
    raise();
    if (takeFocus) activateWindow();
}

void HelpWindow::followLink(const QUrl& url)
{
    const QString name = topicNameOfLink(url.toString());
    for (std::size_t i = 0; i < book_.topics.size(); ++i)
        if (book_.topics[i].name == name) {
            showTopic(i);
            return;
        }
    // A link to anything else (a web address, a misspelt topic) leads nowhere:
    // help opens no outside program and fetches nothing.
}

void HelpWindow::goBack()
{
    if (history_.empty()) return;
    current_ = history_.back();
    history_.pop_back();
    render();
}

void HelpWindow::render()
{
    const HelpTopic& topic = book_.topics[current_];
    browser_->setMarkdown(QStringLiteral("# ") + topic.title + QStringLiteral("\n\n") + topic.markdown);
    backButton_->setEnabled(!history_.empty());
}

bool HelpWindow::event(QEvent* e)
{
    // Help is read while the program asks something in a modal dialog (the
    // Help buttons of the dialogs): as a window of that dialog it stays usable
    // instead of being shut out with the rest of the program.
    if (e->type() == QEvent::WindowBlocked) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != this && modal->windowHandle() && windowHandle())
            windowHandle()->setTransientParent(modal->windowHandle());
    }
    return QWidget::event(e);
}
