// Parlane: a cue translator for live shows.
#include "shell/AppDelegate.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Parlane");
    QApplication::setDesktopFileName("org.parlane.Parlane");

    AppDelegate delegate;

    QMainWindow window;
    window.setWindowTitle("Parlane");
    window.setMinimumSize(820, 440);
    window.resize(1040, 660);
    window.show();

    return QApplication::exec();
}
