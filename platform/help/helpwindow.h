// The help window: shows the topics of one help book and lets the reader
// follow links between them. It belongs to the help engine, not to the
// program that asked for help.
#pragma once

#include "helpbook.h"

#include <QWidget>

#include <vector>

class QPushButton;
class QTextBrowser;
class QUrl;

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    HelpWindow();

    // Replaces the book (a new or changed file) and forgets the history.
    void setBook(const QString& fileName, HelpBook book);
    const QString& fileName() const { return fileName_; }
    const HelpBook& book() const { return book_; }

    // Shows topic index (into book().topics) and brings the window up.
    // Shows the topic; with takeFocus false the window comes up beside the
    // one the user works in without taking the keyboard from it.
    void showTopic(std::size_t index, bool takeFocus = true);
    std::size_t currentTopic() const { return current_; }

protected:
    bool event(QEvent* e) override;

private:
    void followLink(const QUrl& url);
    void goBack();
    void render();

    QString fileName_;
    HelpBook book_;
    std::size_t current_ = 0;
    std::vector<std::size_t> history_;  // topics to go back to
    QTextBrowser* browser_;
    QPushButton* contentsButton_;
    QPushButton* backButton_;
};
